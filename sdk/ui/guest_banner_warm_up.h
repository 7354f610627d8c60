// Decodes the guest screens' banner pictures ahead of their first showing.
//
// The guest binding tip comes up in the same main-queue task as a guest's
// completed purchase, and its first showing would decode the four banner
// pictures and the page dots there. Once a guest has logged in, the images
// are decoded on the global queue instead, into the bundle image cache
// (orvel_image.h) that the screens read.
#pragma once

namespace sdk::guest_banners {

// From now on, each login of a guest decodes the banner pictures on the
// global queue (once they are cached, a look-up costs next to nothing).
// Installing twice installs once. Main thread.
void warmUpAfterGuestLogins();

// Decodes the banner pictures and dots into the image cache now, on the
// calling thread. Any thread.
void decodeBannerImages();

}  // namespace sdk::guest_banners

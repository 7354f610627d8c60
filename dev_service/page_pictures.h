// The pictures of the service's pages ("pages/<name>.png"): the head
// picture, banner and tile icons of the user centre. The PNG files live in
// dev_service/pages and are compiled into the service when it is built, so a
// service run from anywhere serves the same pictures.
#pragma once

#include <span>
#include <string_view>

namespace dev_service {

struct PagePicture {
  std::string_view name;   // the file name, e.g. "head@2x.png"
  std::string_view bytes;  // the PNG file
};

// Every picture, in file-name order.
std::span<const PagePicture> pagePictures();

// The picture of that file name; nothing for another name.
const PagePicture* pagePictureNamed(std::string_view name);

}  // namespace dev_service

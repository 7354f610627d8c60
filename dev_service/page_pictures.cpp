/*
 * Finds a compiled-in page picture by exact file name, scanning pagePictures() in order.
 */
#include "dev_service/page_pictures.h"

namespace dev_service {

const PagePicture* pagePictureNamed(std::string_view name) {
  for (const PagePicture& picture : pagePictures()) {
    if (picture.name == name) return &picture;
  }
  return nullptr;
}

}  // namespace dev_service

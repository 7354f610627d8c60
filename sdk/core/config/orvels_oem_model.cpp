/*
 * Keeps one shared title behind a mutex; the converter builds a separate model from a dictionary,
 * and propertyWithOemModelInfo copies that model's title into the shared one.
 */
#include "sdk/core/config/orvels_oem_model.h"

namespace sdk {

OrvelsOEMModel& OrvelsOEMModel::sharedInstance() {
  static OrvelsOEMModel* instance = new OrvelsOEMModel();  // lives for the whole process
  return *instance;
}

std::string OrvelsOEMModel::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

void OrvelsOEMModel::setTitle(std::string title) {
  std::lock_guard lock(mutex_);
  title_ = std::move(title);
}

void OrvelsOEMModel::propertyWithOemModelInfo(const OrvelsOEMModel& other) {
  if (&other == this) return;
  setTitle(other.title());
}

std::unique_ptr<OrvelsOEMModel> OrvelOEMModelCvt::oemFromFormatDictionary(
    const platform::Dictionary& info) {
  auto model = std::make_unique<OrvelsOEMModel>();
  const auto* title = info.get("title");
  // An absent or null title leaves it empty; any other value becomes its description text.
  if (title != nullptr && !title->isNull()) model->setTitle(title->description());
  return model;
}

}  // namespace sdk

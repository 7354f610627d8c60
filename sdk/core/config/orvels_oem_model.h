// The settings of the init reply's "pt_config" (its "title"), and the
// converter that builds them from the reply's dictionary. The init success is
// the only writer of the shared model, which holds the title from the
// "pt_config" of the last successful init ("" when it had none).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/value.h"

namespace sdk {

class OrvelsOEMModel {
 public:
  // The shared model, created on first use.
  static OrvelsOEMModel& sharedInstance();

  OrvelsOEMModel() = default;
  OrvelsOEMModel(const OrvelsOEMModel&) = delete;
  OrvelsOEMModel& operator=(const OrvelsOEMModel&) = delete;

  std::string title() const;
  void setTitle(std::string title);

  // Takes the other model's title.
  void propertyWithOemModelInfo(const OrvelsOEMModel& other);

 private:
  mutable std::mutex mutex_;
  std::string title_;
};

class OrvelOEMModelCvt {
 public:
  // A new model whose title is the dictionary's "title" ("%@" of it; empty
  // when absent).
  static std::unique_ptr<OrvelsOEMModel> oemFromFormatDictionary(const platform::Dictionary& info);
};

}  // namespace sdk

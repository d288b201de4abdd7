// An image list: pictures by number from 1, which tool bars show on their
// buttons (a button's `image` is a number in its bar's list).
#pragma once

#include <memory>
#include <vector>

#include "platform/forms/canvas.h"

namespace brenvox::forms {

class ImageList {
 public:
  // The number the picture takes.
  int add(std::shared_ptr<const Picture> picture) {
    images_.push_back(std::move(picture));
    return count();
  }
  int count() const { return int(images_.size()); }
  // nullptr for a number outside the list.
  std::shared_ptr<const Picture> image(int number) const {
    return number >= 1 && number <= count() ? images_[std::size_t(number - 1)] : nullptr;
  }

 private:
  std::vector<std::shared_ptr<const Picture>> images_;
};

}  // namespace brenvox::forms

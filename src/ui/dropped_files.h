#pragma once
// Files dropped on the window come in pieces (engine FileChunk); this puts them together,
// one file at a time and none past a bound, for the list page to import.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/page_types.h"

namespace dorvath {

struct DroppedFile {
    std::string name;
    std::string bytes;
};

class DroppedFiles {
  public:
    explicit DroppedFiles(std::uint64_t maxBytes) : maxBytes_(maxBytes) {}

    struct Step {
        std::optional<DroppedFile> whole;  // a file complete with this piece
        std::string refused;               // a file given up: "NAME: reason"
        bool dropEnds = false;             // the last piece of the drop's last file
    };
    Step add(const FileChunk& c);

    bool receiving() const { return receiving_; }

  private:
    void reset();

    std::uint64_t maxBytes_;
    bool receiving_ = false;  // a file's pieces are coming
    bool skipping_ = false;   // ... but it is refused: the rest are passed over
    std::string name_;
    std::string bytes_;
    int next_ = 0;
};

}  // namespace dorvath

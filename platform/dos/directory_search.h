// Find first and find next. A search is remembered in the 21 reserved bytes
// at the start of the disk transfer area (DTA), where DOS keeps it too:
//
//   0      drive number (1 = A)
//   1-11   the pattern, blank padded, '?' for wildcards
//   12     the search attributes
//   13-14  the number of this search's list of matches
//   15-16  the index of the next match to report
//
// The matches are listed once, at find first, in name order; find next
// reports the ones that still exist. As each DTA carries its own index,
// searches in several DTAs interleave freely, and deleting the files found
// so far does not disturb the search. The most recent searches are kept;
// find next on a forgotten one reports no more files.
//
// The rest of the DTA describes the match: attribute at 21, packed time at
// 22, packed date at 24, size (32 bits) at 26, "NAME.EXT" as a 13-byte
// NUL-padded string at 30.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/host_drive.h"

namespace platform::dos {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// The attribute byte DOS shows for a host entry: directories 10h, files 20h
// (archive) plus 01h when read-only. The host has no hidden or system files.
uint8_t attributes_of(const HostEntry& entry);

constexpr size_t kDtaBytes = 43;

struct SearchRequest {
  HostDrive* drive = nullptr;
  std::string dir;
  bool at_root = false;  // the root has no "." and ".." entries
  FcbName pattern;
  uint8_t attributes = 0;
};

class DirectorySearch {
 public:
  static constexpr size_t kKeptSearches = 64;

  // Fills the DTA with the first match; no_more_files when nothing matches.
  std::optional<DosError> first(uint8_t* dta, const SearchRequest& request);
  std::optional<DosError> next(uint8_t* dta);
  void reset();

 private:
  struct Search {
    uint16_t number = 0;
    HostDrive* drive = nullptr;
    std::vector<HostEntry> matches;
  };

  std::optional<DosError> report_from(uint8_t* dta, Search& search, size_t index);

  std::deque<Search> searches_;
  uint16_t next_number_ = 1;
};

}  // namespace platform::dos

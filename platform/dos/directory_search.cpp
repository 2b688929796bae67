/*
 * Lists a directory once into a vector of matches, then reports them one at a time, with the
 * position kept in the caller's DTA. first numbers the list, stores it in searches_ and reports
 * from index 0; next finds the list again by that number and carries on from the stored index.
 * Both end in report_from, which asks the drive for an entry's present state before describing it.
 * The program must therefore hand next a DTA whose bytes 13 to 16 are unchanged.
 */
#include "platform/dos/directory_search.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos_clock.h"

namespace platform::dos {
namespace {

constexpr size_t kDriveOffset = 0;
constexpr size_t kPatternOffset = 1;
constexpr size_t kSearchAttrOffset = 12;
constexpr size_t kNumberOffset = 13;
constexpr size_t kIndexOffset = 15;
constexpr size_t kAttrOffset = 21;
constexpr size_t kTimeOffset = 22;
constexpr size_t kDateOffset = 24;
constexpr size_t kSizeOffset = 26;
constexpr size_t kNameOffset = 30;
constexpr size_t kNameBytes = 13;
// The DTA's index of the next match is 16 bits wide.
constexpr size_t kMostMatches = 0xFFFF;

// Stores the low byte first, one byte at a time, because DTA fields such as the number at 13 sit
// at odd offsets.
void put16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

void put32(uint8_t* at, uint32_t value) {
  put16(at, uint16_t(value));
  put16(at + 2, uint16_t(value >> 16));
}

// Normal and read-only files are always found; directories, hidden and
// system entries only when the search asks for them.
bool wanted(const HostEntry& entry, uint8_t search_attributes) {
  // A directory (10h) under search attributes 02h leaves 10h and is refused; under 12h nothing is
  // left and it is found. Read-only and archive are masked out beforehand, so they cannot hide an
  // entry.
  uint8_t kinds = attributes_of(entry) & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (kinds & ~search_attributes) == 0;
}

HostEntry dot_entry(const FcbName& name, const std::string& dir) {
  HostEntry entry;
  entry.name = name;
  entry.entry_path = dir;
  entry.host_path = dir;
  entry.directory = true;
  return entry;
}

void describe_match(uint8_t* dta, const HostEntry& entry) {
  PackedDateTime stamp = pack_date_time(entry.mtime);
  dta[kAttrOffset] = attributes_of(entry);
  put16(dta + kTimeOffset, stamp.time);
  put16(dta + kDateOffset, stamp.date);
  put32(dta + kSizeOffset, uint32_t(std::min<uint64_t>(entry.size, UINT32_MAX)));
  std::string name = display_name(entry.name);
  // Clearing all 13 bytes removes the tail of a longer previous name, and copying at most 12 keeps
  // the final NUL.
  std::memset(dta + kNameOffset, 0, kNameBytes);
  std::memcpy(dta + kNameOffset, name.data(), std::min(name.size(), kNameBytes - 1));
}

}  // namespace

uint8_t attributes_of(const HostEntry& entry) {
  if (entry.directory) return kAttrDirectory;
  return uint8_t(kAttrArchive | (entry.read_only ? kAttrReadOnly : 0));
}

// Kept searches hold plain HostDrive pointers, so they have to be dropped before a drive they
// refer to is destroyed.
void DirectorySearch::reset() {
  searches_.clear();
  next_number_ = 1;
}

std::optional<DosError> DirectorySearch::first(uint8_t* dta, const SearchRequest& request) {
  Search search;
  search.drive = request.drive;
  // A search for the volume label alone finds nothing: the drives have none.
  if (request.attributes != kAttrVolume) {
    std::vector<HostEntry> entries;
    if (!request.at_root) {
      entries.push_back(dot_entry(dot_name(), request.dir));
      entries.push_back(dot_entry(dot_dot_name(), request.dir));
    }
    for (HostEntry& entry : request.drive->list(request.dir)) entries.push_back(std::move(entry));
    for (HostEntry& entry : entries) {
      if (search.matches.size() == kMostMatches) break;
      if (pattern_matches(request.pattern, entry.name) && wanted(entry, request.attributes)) {
        search.matches.push_back(std::move(entry));
      }
    }
  }
  // Returning here leaves the DTA untouched, uses up no number and pushes out no older search.
  if (search.matches.empty()) return DosError::no_more_files;

  // Numbers run from 1 to 65535 and then start at 1 again; with only the latest 64 searches kept,
  // no two of them share a number.
  search.number = next_number_++;
  if (next_number_ == 0) next_number_ = 1;  // 0 marks a DTA without a search
  if (searches_.size() == kKeptSearches) searches_.pop_front();
  searches_.push_back(std::move(search));

  std::memset(dta, 0, kDtaBytes);
  dta[kDriveOffset] = uint8_t(request.drive->letter() - 'A' + 1);
  std::memcpy(dta + kPatternOffset, request.pattern.chars.data(), request.pattern.chars.size());
  dta[kSearchAttrOffset] = request.attributes;
  put16(dta + kNumberOffset, searches_.back().number);
  return report_from(dta, searches_.back(), 0);
}

std::optional<DosError> DirectorySearch::next(uint8_t* dta) {
  uint16_t number = get16(dta + kNumberOffset);
  auto search = std::find_if(searches_.begin(), searches_.end(),
                             [number](const Search& s) { return s.number == number; });
  if (number == 0 || search == searches_.end()) return DosError::no_more_files;
  return report_from(dta, *search, get16(dta + kIndexOffset));
}

// With 5 matches, index 2, and entries 2 and 3 gone, entry 4 is described and 5 is stored as the
// next index. The following call skips the loop and reports no more files, as does any index past
// the end.
std::optional<DosError> DirectorySearch::report_from(uint8_t* dta, Search& search, size_t index) {
  for (; index < search.matches.size(); ++index) {
    std::optional<HostEntry> now = search.drive->refresh(search.matches[index]);
    if (!now) continue;  // deleted or renamed since find first
    describe_match(dta, *now);
    put16(dta + kIndexOffset, uint16_t(index + 1));
    return std::nullopt;
  }
  put16(dta + kIndexOffset, uint16_t(search.matches.size()));
  return DosError::no_more_files;
}

}  // namespace platform::dos

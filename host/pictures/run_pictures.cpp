/*
 * Ties the recorder and the camera to one run. host_for comes before attach, because attach passes
 * the machine on only to a recording host that already exists; finish comes last, while the
 * machine is still there.
 */
#include "host/pictures/run_pictures.h"

#include "host/host_error.h"
#include "host/run/options.h"
#include "host/run/run_machine.h"
#include "platform/boards/machine.h"

namespace host {

RunPictures::RunPictures(const HostOptions& options, const Build& build)
    : exit_picture_(options.screenshot_file), build_name_(build.name),
      camera_(build.colour_display) {
  // Without an exit picture the font waits until the picture key first needs it.
  if (!exit_picture_.empty()) camera_.load_font();
  if (!options.record_file.empty()) {
    recorder_ = std::make_unique<CastRecorder>(options.record_file, build.console.columns,
                                               build.console.rows, build.colour_display);
  }
}

RunPictures::~RunPictures() = default;

platform::HostHooks& RunPictures::host_for(platform::HostHooks& host) {
  if (!recorder_) return host;
  recording_ = std::make_unique<RecordingHost>(host, *recorder_);
  return *recording_;
}

void RunPictures::attach(platform::Machine& machine) {
  machine_ = &machine;
  if (recording_) recording_->attach(machine);
}

bool RunPictures::take_numbered() {
  if (machine_ == nullptr) return false;
  try {
    camera_.take_numbered(machine_->screen(), build_name_);
    return true;
  } catch (const HostError&) {
    // A font that cannot be read ends here too, so a failed picture does not stop the run.
    return false;
  }
}

void RunPictures::finish() {
  if (recording_) recording_->finish();
  if (machine_ != nullptr && !exit_picture_.empty()) camera_.take(machine_->screen(), exit_picture_);
}

}  // namespace host

// What a run keeps of the machine's screen besides the dump: the picture
// at exit (--screenshot), the numbered pictures the picture key takes, and
// the recording (--record). A run that asks for none of them has none of
// this in its way: its host is the machine's host as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/pictures/cast_recorder.h"
#include "host/pictures/screen_picture.h"

namespace platform {
class HostHooks;
class Machine;
}  // namespace platform

namespace host {

struct Build;
struct HostOptions;

class RunPictures {
 public:
  // Opens the recording and reads the font of an exit picture now, so that
  // their errors (HostError) come before the terminal is taken over.
  RunPictures(const HostOptions& options, const Build& build);
  ~RunPictures();

  // The host the machine is given: `host` itself, or a recording around it.
  platform::HostHooks& host_for(platform::HostHooks& host);
  void attach(platform::Machine& machine);

  // The picture key: a numbered picture of the screen in the working
  // directory. False when it could not be written.
  bool take_numbered();

  // The run is over: the recording's last frame, the exit picture.
  void finish();

 private:
  std::string exit_picture_;
  std::string build_name_;
  ScreenCamera camera_;
  std::unique_ptr<CastRecorder> recorder_;
  std::unique_ptr<RecordingHost> recording_;
  platform::Machine* machine_ = nullptr;
};

}  // namespace host

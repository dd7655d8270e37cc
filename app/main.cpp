// driftgate: the game's executable and its command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "Assets/StoreKeys.h"
#include "content/player/Autopilot.h"
#include "content/shell/Scenes.h"
#include "content/tracks/TrackGenerator.h"
#include "engine/core/Parse.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"

namespace {

// The limits quoted here, such as 10 to 480 for --fps and 0 to 5 for --scene, are repeated by hand
// in main's parse calls and error messages, so a change to one needs the others.
const char* kUsage =
    "usage: driftgate [options]\n"
    "\n"
    "Opens the game in a window. Options:\n"
    "  --help             show this text and exit\n"
    "  --headless         run without a window or GL, at fixed 1/60 s frames, as fast as possible\n"
    "  --fps N            frames of 1/N s (10 to 480) in headless, offscreen and scripted runs\n"
    "  --scene N          start in scene N (0 loading, 1 garage, 2 to 5 tracks: 4 is the track\n"
    "                     of the day, 5 the night harbour; default 0)\n"
    "  --day YYYY-MM-DD   the track of the day of this date (default: today, UTC)\n"
    "  --seconds S        stop after S seconds of game time, or of running time while the game\n"
    "                     stands paused\n"
    "  --prefs PATH       use this preference file instead of the per-user one\n"
    "  --seed N           seed the game's random numbers (same seed and inputs, same race)\n"
    "  --events FILE      write game events and log lines as JSON lines to FILE\n"
    "  --script FILE      run an automation script (see README.md)\n"
    "  --autopilot [STYLE]\n"
    "                     let the autopilot drive the player's car: novice, good (the default)\n"
    "                     or fast, or the good pilot playing a trick on the straights: snap,\n"
    "                     saw, zigzag or keys\n"
    "  --realtime         with --script in a window: frames follow the clock, not 1/60 s steps\n"
    "                     (to record the sound as a player hears it)\n"
    "  --screenshot FILE  save the last frame as PNG (needs GL: a window or "
    "SDL_VIDEODRIVER=offscreen)\n"
    "  --size WxH         window size in pixels (default 1280x720)\n"
    "  --quality Q        3D render quality for this run: auto (adapts to the device), low,\n"
    "                     medium or high (default: the stored choice, auto at first)\n";

// A null problem means help was asked for: the text goes to stdout and the result is 0. Otherwise
// the problem and the text go to stderr and the result is 2. Callers in main return this value
// directly, which ends the program before an engine exists.
int usage(const char* problem) {
  if (problem) std::fprintf(stderr, "driftgate: %s\n\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  return problem ? 2 : 0;
}

// A null s fails, which is how a missing value arrives from main's value(). On failure out stays
// untouched, so callers may read their uninitialised variable only after a true result.
bool parseInt(const char* s, long long lo, long long hi, long long& out) {
  // The parser fills an int64_t, which need not be the same type as long long, so the result
  // passes through a local.
  int64_t v = 0;
  if (!s || !dg::parse::integer(s, lo, hi, v)) return false;
  out = v;
  return true;
}

// Zero is accepted and negative numbers are refused. Since out is written only on success, main
// can pass the option field itself.
bool parseSeconds(const char* s, double& out) {
  double v = 0;
  if (!s || !dg::parse::finite(s, v) || v < 0.0) return false;
  out = v;
  return true;
}

// WIDTHxHEIGHT, both plain decimal.
bool parseSize(const char* s, int& w, int& h) {
  if (!s) return false;
  const std::string_view text(s);
  // The split is at the first lower-case x: "1280x720" gives "1280" and "720", while "1280X720"
  // has no split and fails. The npos test has to come first, because npos + 1 wraps to 0 and would
  // select the whole text as the height.
  const size_t x = text.find('x');
  int64_t a = 0, b = 0;
  if (x == std::string_view::npos || !dg::parse::integer(text.substr(0, x), 160, 8192, a) ||
      !dg::parse::integer(text.substr(x + 1), 120, 8192, b))
    return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  dg::EngineOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Taking a value advances the loop's own i, so the value is not read again as an option. With
    // "--fps 60 --headless", i moves from 1 to 2 here and the loop goes on at 3. At the end of the
    // arguments i stays put and the result is null.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--help" || a == "-h") return usage(nullptr);
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autopilot") {
      // Set before looking for a style, so a bare --autopilot is enough and leaves autopilotStyle
      // at its default.
      o.autopilot = true;
      // The style is optional: a next argument that is not an option names it.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        o.autopilotStyle = argv[++i];
        if (!content::pilotStyle(o.autopilotStyle))
          return usage("--autopilot takes novice, good, fast, snap, saw, zigzag or keys");
      }
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--scene") {
      long long v;
      if (!parseInt(value(), 0, 5, v)) return usage("--scene takes a scene number from 0 to 5");
      o.startScene = static_cast<int>(v);
    } else if (a == "--day") {
      const char* v = value();
      content::TrackDay day;
      if (!v || !content::TrackDay::parse(v, day))
        return usage("--day takes a date as YYYY-MM-DD, for example 2027-01-03");
      // Unlike the other options, the day is not carried in EngineOptions: it is set at once,
      // ahead of scene registration and engine start.
      content::setTrackDay(day);
    } else if (a == "--fps") {
      long long v;
      if (!parseInt(value(), 10, 480, v)) return usage("--fps takes a whole number from 10 to 480");
      o.fps = static_cast<int>(v);
    } else if (a == "--seconds") {
      if (!parseSeconds(value(), o.seconds))
        return usage("--seconds takes a finite number of seconds, for example 12.5");
    } else if (a == "--seed") {
      long long v;
      if (!parseInt(value(), 0, (1LL << 62), v)) return usage("--seed takes a whole number");
      o.seed = static_cast<uint64_t>(v);
      // Zero is a valid seed, so a separate flag records that one was given.
      o.seedGiven = true;
    } else if (a == "--prefs" || a == "--events" || a == "--script" || a == "--screenshot") {
      const char* v = value();
      // These four options share one check, and a supplies the name for the message. The joined
      // string lives until usage has returned.
      if (!v || !*v) return usage((a + " takes a file path").c_str());
      (a == "--prefs"    ? o.prefsPath
       : a == "--events" ? o.eventsPath
       : a == "--script" ? o.scriptPath
                         : o.screenshotPath) = v;
    } else if (a == "--size") {
      int w = 0, h = 0;
      if (!parseSize(value(), w, h))
        return usage("--size takes WIDTHxHEIGHT, for example 1280x720");
      o.width = w;
      o.height = h;
    } else if (a == "--quality") {
      const char* v = value();
      // A missing value becomes nullopt, so it gets the same message as an unknown word.
      const auto q = v ? dg::parseRenderQuality(v) : std::nullopt;
      if (!q) return usage("--quality takes auto, low, medium or high");
      o.quality = q;
    } else {
      // Stray words without a leading dash end up here too.
      return usage(("unknown option " + a).c_str());
    }
  }
  // A store path that is a directory, device or FIFO is never used (nor renamed); a script must
  // be a file.
  if (!o.prefsPath.empty() && dg::Prefs::isNonRegularPath(o.prefsPath))
    return usage(("--prefs " + o.prefsPath + " is not a regular file").c_str());
  // Passing an error code keeps the file queries from throwing. It is not read: a failed query
  // just returns false, which refuses a script path.
  std::error_code ec;
  if (!o.scriptPath.empty() && !std::filesystem::is_regular_file(o.scriptPath, ec))
    return usage(("--script " + o.scriptPath + " is not a script file").c_str());
  // The events file is made or replaced; a FIFO would hold the start-up until someone reads it.
  if (!o.eventsPath.empty() && std::filesystem::exists(o.eventsPath, ec) &&
      !std::filesystem::is_regular_file(o.eventsPath, ec))
    return usage(("--events " + o.eventsPath + " is not a regular file").c_str());
  content::registerScenes();
  dg::Engine engine(o);
  if (!engine.init()) {
    // Shutdown also runs after a failed init. The exit code 2 is the same as for a bad command
    // line.
    engine.shutdown();
    return 2;
  }
  content::installTools(engine);
#ifdef __EMSCRIPTEN__
  // A browser page never quits: it is hidden, reloaded or closed, and what the game saves on
  // leaving may not reach the browser's storage before the page is gone. So each page load is
  // the next start after a quit: through the loading scene into the garage (scene 1), never
  // straight back into the track the garage had chosen.
  if (o.startScene == 0) dg::Prefs::set(StoreKeys::SelectedMap, 1);
#endif
  // The result is kept so that shutdown can run before it becomes the exit code.
  const int code = engine.run();
  engine.shutdown();
  return code;
}

/*
 * Takes pictures of the main page over DevTools and offers them, with listing, reading and
 * deleting, as four entries in the command table. A new picture goes through take: it is captured
 * at falling quality and scale until it fits the size limit, measured from its own bytes, given an
 * id and a time, and handed to the store. The commands share one set of services, and the store
 * does the file work. Failures travel back as ordinary answers with `ok` false, not as errors of
 * the command itself.
 */
#include "capture/capture_commands.h"

#include <cmath>
#include <optional>

#include "core/base64.h"
#include "core/log.h"

namespace lumevo::capture {
namespace {

constexpr std::string_view kArea = "capture";
constexpr std::chrono::seconds kPictureLimit{20};
constexpr std::chrono::seconds kSizeLimit{5};
constexpr double kFallbackWidth = 1280;
constexpr double kFallbackHeight = 800;
constexpr double kMinClipSide = 8;

// The command still succeeds as a call; the page has to look at `ok` to learn that the work
// failed.
OrderedJson failure(std::string_view error) { return OrderedJson{{"ok", false}, {"error", error}}; }

// A finite number held to at least `least`, or null for anything else.
Json clip_value(const Json& record, const char* key, double least) {
  // The checks run before the read because get<double> throws on a value that is not a number.
  if (!record.is_object() || !record.contains(key) || !record[key].is_number()) return nullptr;
  const double v = record[key].get<double>();
  if (!std::isfinite(v)) return nullptr;
  // Raises small values and leaves large ones alone: an x of -12 becomes 0 and a width of 3
  // becomes 8, while a width of 5000 stays.
  return std::max(v, least);
}

// The window's inner size in CSS pixels (its physical pixels over the screen's
// scale factor), which is what a clip of the whole window measures.
std::pair<double, double> window_size(const PageCall& call) {
  auto answer =
      call("Runtime.evaluate",
           Json{{"expression", "[innerWidth, innerHeight]"}, {"returnByValue", true}}, kSizeLimit);
  // An answer of the wrong shape, or a side of zero, falls through to the fallback size, so the
  // caller gets a usable clip in any case.
  if (answer && answer->contains("result")) {
    const Json& value = (*answer)["result"].value("value", Json());
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number() &&
        value[0].get<double>() > 0 && value[1].get<double>() > 0)
      return {value[0].get<double>(), value[1].get<double>()};
  }
  return {kFallbackWidth, kFallbackHeight};
}

}  // namespace

OrderedJson take(const CaptureServices& services, const Json& args) {
  const Json clip = args.contains("clip") ? args["clip"] : Json();
  const bool clipped = clip.is_object();
  // Filled at the first attempt that needs it and then reused, so the smaller attempts measure the
  // window once and clip the same area.
  std::optional<std::pair<double, double>> whole;
  std::string picture;
  bool small_enough = false;
  for (const Attempt& attempt : kAttempts) {
    Json params{{"format", "webp"},
                {"quality", attempt.quality},
                {"captureBeyondViewport", false},
                {"fromSurface", true}};
    if (clipped) {
      // A side that is missing or not a number goes in as null; no default is made up for it here.
      params["clip"] = Json{{"x", clip_value(clip, "x", 0)},
                            {"y", clip_value(clip, "y", 0)},
                            {"width", clip_value(clip, "width", kMinClipSide)},
                            {"height", clip_value(clip, "height", kMinClipSide)},
                            {"scale", attempt.scale}};
    } else if (attempt.scale != 1.0) {
      // A whole window at scale 1 is sent without a clip. The scale is a field of the clip, so
      // drawing smaller needs one that spans the window: 1280 by 800 at 0.85 comes out as 1088 by
      // 680 on a screen with a scale factor of 1.
      if (!whole) whole = window_size(services.main_page);
      params["clip"] = Json{{"x", 0},
                            {"y", 0},
                            {"width", whole->first},
                            {"height", whole->second},
                            {"scale", attempt.scale}};
    }
    auto answer = services.main_page("Page.captureScreenshot", params, kPictureLimit);
    // A failed call ends the work at once. The next attempt is meant for a picture that is too
    // large, not for a page that did not answer.
    if (!answer) {
      log::warn(kArea, "Page.captureScreenshot: " + answer.error().message);
      return failure(answer.error().message);
    }
    if (!answer->is_object() || !answer->contains("data") || !(*answer)["data"].is_string())
      return failure(kCouldNotTake);
    auto bytes = base64_decode((*answer)["data"].get<std::string>());
    if (!bytes) return failure("The picture's data could not be decoded.");
    picture = std::move(*bytes);
    // The limit applies to the decoded bytes, not to the base64 text, which is about a third
    // longer. Exactly 280,000 bytes still fits.
    if (picture.size() <= kMaxPictureBytes) {
      small_enough = true;
      break;
    }
  }
  if (!small_enough) return failure(kTooLarge);
  // The size comes from the picture itself, since scaling and the screen's scale factor make it
  // differ from the clip.
  const auto size = webp_size(picture);
  if (!size) return failure(kCannotRead);

  // One reading of the clock serves the id, the record's time and the store's tidying, so the
  // three agree on when the capture was made.
  const Clock::time_point now = services.now();
  auto id = make_id(now);
  if (!id) return failure(id.error().message);
  Record record;
  record.id = *id;
  record.at = format_utc(now);
  record.page = args.contains("page") && args["page"].is_string()
                    ? cut_page(args["page"].get<std::string>())
                    : std::string();
  record.width = size->width;
  record.height = size->height;
  record.bytes = picture.size();
  if (auto kept = services.store->keep(record, picture, now); !kept)
    return failure(kept.error().message);
  return OrderedJson{{"ok", true}, {"capture", to_json(record)}, {"days", kKeepDays}};
}

void add_capture_commands(CommandTable& table, CaptureServices services) {
  // The handlers hold this pointer by value, so the services live as long as any handler does.
  // They are const because capture_take runs on a worker while the others run on the loop.
  auto shared = std::make_shared<const CaptureServices>(std::move(services));
  table.add({"capture_take",
             {{"clip", ArgType::Record, Required::No}, {"page", ArgType::Text, Required::No}},
             RunOn::Worker,
             [shared](const Json& args) -> Result<OrderedJson> { return take(*shared, args); }});
  table.add({"capture_list", {}, RunOn::Loop, [shared](const Json&) -> Result<OrderedJson> {
               // Listing also cleans up: tidy deletes expired, damaged and surplus files before it
               // answers with the rest, newest first.
               auto list = shared->store->tidy(shared->now());
               if (!list) return failure(list.error().message);
               OrderedJson captures = OrderedJson::array();
               for (const Record& r : *list) captures.push_back(to_json(r));
               return OrderedJson{{"ok", true}, {"captures", std::move(captures)}};
             }});
  table.add({"capture_get",
             {{"id", ArgType::Any}},
             RunOn::Loop,
             [shared](const Json& args) -> Result<OrderedJson> {
               const Json& id = args["id"];
               // The argument is declared as Any so that an id of the wrong type gets the same
               // sentence as an unknown one.
               if (!id.is_string()) return failure(kNoSuchCapture);
               auto got = shared->store->get(id.get<std::string>(), shared->now());
               if (!got) return failure(got.error().message);
               return OrderedJson{{"ok", true},
                                  {"capture", to_json(got->record)},
                                  {"type", "image/webp"},
                                  {"data", base64_encode(got->picture)}};
             }});
  table.add({"capture_delete",
             {{"id", ArgType::Any}},
             RunOn::Loop,
             [shared](const Json& args) -> Result<OrderedJson> {
               const Json& id = args["id"];
               if (!id.is_string()) return failure(kNoSuchCapture);
               if (auto removed = shared->store->remove(id.get<std::string>()); !removed)
                 return failure(removed.error().message);
               return OrderedJson{{"ok", true}};
             }});
}

}  // namespace lumevo::capture

// The companion file of a choreography (see companion.h).
#include "companion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>

#include "platform/os/number_text.h"
#include "platform/os/tr_text.h"

// The exact string Read requires in "format" and WriteCompanion writes, so a file whose "format"
// differs from it in any way is refused as not a choreography settings file.
const char kCompanionFormat[] = "kavelin-dance";
// CompanionPathFor appends this to the choreography path, in place of its extension when it has
// one.
const char kCompanionExtension[] = ".dance";

namespace {

// Objects keep their keys in the order they came, so that unknown ones are
// written back as they were read.
using Json = nlohmann::ordered_json;

// The first pass over the bytes: the syntax, the depth and the numbers, before
// any value is built. It stops at the first fault.
class Checker final : public nlohmann::json_sax<Json> {
public:
    // Set by whichever callback first returns false; callers fall back to a general "cannot read
    // as JSON" message while it is still empty.
    std::string error;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    // Only floating values come through here; their text is cut to 40 bytes for the message so a
    // long literal cannot swamp it.
    bool number_float(number_float_t v, const string_t& text) override {
        if (std::isfinite(v)) return true;
        error = FillArgs(KavTr("Companion", "数が大きすぎます（%1）。"), {text.substr(0, 40)});
        return false;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Objects and arrays share one depth count, so "[{\"a\":[]}]" reaches depth 3 whichever kind
    // each level is.
    bool start_object(std::size_t) override { return Deeper(); }
    bool key(string_t&) override { return true; }
    // The comma operator lowers the depth and still returns true, so parsing goes on.
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return Deeper(); }
    bool end_array() override { return --depth_, true; }
    // `position` is reported as the byte count at which the library stopped, which lets the user
    // find the fault in the file.
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& ex) override {
        if (ex.id == 406)  // a number beyond the doubles
            error = FillArgs(KavTr("Companion", "数が大きすぎます（%1）。"), {token.substr(0, 40)});
        else
            error = FillArgs(KavTr("Companion", "JSON として読めません（%1 バイト目）。"),
                             {std::to_string(position)});
        return false;
    }

private:
    // The count is raised before the comparison, so exactly kCompanionMaxDepth nested levels pass;
    // with a limit of 2, the third '[' of "[[[]]]" makes the depth 3 and stops the parse.
    bool Deeper() {
        if (++depth_ <= kCompanionMaxDepth) return true;
        error = FillArgs(KavTr("Companion", "入れ子が深すぎます（%1 段まで）。"),
                         {std::to_string(kCompanionMaxDepth)});
        return false;
    }
    int depth_ = 0;
};

// Returns false always, so each check can `return Refuse(...)`; a null `error` just drops the
// message.
bool Refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Formats numbers for the messages below.
std::string Num(double v) { return NumberText(v, 6); }

// A number member of "music": absent leaves *out as it is.
bool MusicNumber(const Json& music, const char* key, double* out, std::string* error) {
    // A member that is present but of the wrong type or non-finite refuses the whole "music"
    // object rather than being skipped.
    const auto it = music.find(key);
    if (it == music.end()) return true;
    if (!it->is_number())
        return Refuse(error, FillArgs(KavTr("Companion", "\"music\" の \"%1\" は数です。"), {key}));
    *out = it->get<double>();
    // *out already holds the value when this refuses; the callers discard their whole result on
    // false, so it does not escape.
    if (!std::isfinite(*out))
        return Refuse(error, FillArgs(KavTr("Companion", "\"music\" の \"%1\" が大きすぎます。"), {key}));
    return true;
}

bool Seconds(const Json& music, const char* key, double* out, std::string* error) {
    if (!MusicNumber(music, key, out, error)) return false;
    // The bound is checked on the magnitude, so negative offsets and beat times are accepted as
    // far below zero as above it.
    if (std::fabs(*out) <= kCompanionMaxSeconds) return true;
    return Refuse(error, FillArgs(KavTr("Companion", "\"music\" の \"%1\" は ±%2 秒までです（%3）。"),
                                  {key, Num(kCompanionMaxSeconds), Num(*out)}));
}

// The members of `object` not named in `known`, as a JSON object's text, or
// empty when there are none.
template <size_t N>
std::string Unknown(const Json& object, const char* const (&known)[N]) {
    // Because Json keeps insertion order, the unknown members come out in the order the file had
    // them, and "replace" keeps text that is not UTF-8 from throwing; for {"path": "a", "x": 1}
    // with kMusicKeys the result is {"x":1}.
    Json rest = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(std::begin(known), std::end(known), [&key](const char* k) { return key == k; }))
            rest[key] = *it;
    }
    return rest.empty() ? std::string() : rest.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Adds the members of the object text `unknown` to `to`, after its own and
// never over them; text that is not an object is left out.
void AddUnknown(Json* to, const std::string& unknown) {
    // An empty string is how Unknown says there were none.
    if (unknown.empty()) return;
    // Parsed with exceptions off: bad text yields a discarded value, which the object test below
    // turns away.
    const Json rest = Json::parse(unknown, nullptr, false);
    if (!rest.is_object()) return;
    // Members already set by the writer win; with `to` holding "path" and unknown {"path": "a",
    // "z": 1}, only "z" is added.
    for (const auto& [key, value] : rest.items())
        if (!to->contains(key)) (*to)[key] = value;
}

// Top-level members Read understands; every other member is carried through c.unknown and written
// back after these.
const char* const kTopKeys[] = {"format", "version", "music", "curves", "camera", "mod"};
// "keys" is the only member of "camera" that is read; the rest go to cameraUnknown.
const char* const kCameraKeys[] = {"keys"};
// The "music" members ReadMusic handles; anything else lands in m.unknown.
const char* const kMusicKeys[] = {"path",   "offset",      "volume",  "muted",      "bpm",      "firstBeat",
                                  "fitted", "beatsPerBar", "barBeat", "confidence", "sections", "markers"};

// "fitted": an array of [from, to] slot pairs.
bool Fitted(const Json& music, std::vector<std::pair<int, int>>* out, std::string* error) {
    const auto it = music.find("fitted");
    if (it == music.end()) return true;
    const std::string wrong = FillArgs(KavTr("Companion",
                                             "\"music\" の \"fitted\" はスロットの範囲 [開始, 終了] "
                                             "の並びです（0 から %1 まで、開始 < 終了）。"),
                                       {std::to_string(kCompanionSlots - 1)});
    if (!it->is_array()) return Refuse(error, wrong);
    std::vector<std::pair<int, int>> ranges;
    ranges.reserve(it->size());
    for (const Json& range : *it) {
        if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() ||
            !range[1].is_number_integer())
            return Refuse(error, wrong);
        // The checks run on the 64-bit values, so the int() conversions below only ever see
        // numbers already within 0..kCompanionSlots-1.
        const int64_t from = range[0].get<int64_t>(), to = range[1].get<int64_t>();
        // Each range needs from < to, so [3, 3] or [5, 2] refuses the whole "music" object; the
        // ranges themselves may overlap.
        if (from < 0 || from >= to || to >= kCompanionSlots) return Refuse(error, wrong);
        ranges.emplace_back(int(from), int(to));
    }
    *out = std::move(ranges);
    return true;
}

// "beatsPerBar" with "barBeat", and "confidence".
bool Bars(const Json& music, CompanionMusic* m, std::string* error) {
    const auto per = music.find("beatsPerBar");
    const auto bar = music.find("barBeat");
    if (per != music.end()) {
        // The integer test comes first, so 4.0 is refused even though it compares equal to 4.
        if (!per->is_number_integer() || (*per != 3 && *per != 4))
            return Refuse(error, KavTr("Companion", "\"music\" の \"beatsPerBar\" は 3 か 4 です。"));
        m->beatsPerBar = per->get<int>();
    }
    if (bar != music.end()) {
        // The bar beat is bounded by the beats per bar set just above; when m->beatsPerBar holds
        // no value the limit is 1, so only 0 passes. With 3 beats per bar, 0, 1 and 2 are
        // accepted.
        const int64_t limit = m->beatsPerBar.value_or(1);
        if (!bar->is_number_integer() || bar->get<int64_t>() < 0 || bar->get<int64_t>() >= limit)
            return Refuse(
                error, FillArgs(KavTr("Companion", "\"music\" の \"barBeat\" は 0 から %1 までの整数です。"),
                                {std::to_string(limit - 1)}));
        m->barBeat = bar->get<int>();
    }
    if (music.contains("confidence")) {
        double confidence = 0;
        if (!MusicNumber(music, "confidence", &confidence, error)) return false;
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!(confidence >= 0 && confidence <= 1))
            return Refuse(error, FillArgs(KavTr("Companion",
                                                "\"music\" の \"confidence\" は 0 から 1 までです（%1）。"),
                                          {Num(confidence)}));
        m->confidence = confidence;
    }
    return true;
}

// A time of an entry of "sections" or "markers": a number within kCompanionMaxSeconds.
bool EntryTime(const Json& entry, const char* key, double* out) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return false;
    *out = it->get<double>();
    return std::fabs(*out) <= kCompanionMaxSeconds;
}

// A text of an entry: a string of at most `limit` bytes without NUL.
bool EntryText(const Json& entry, const char* key, size_t limit, std::string* out) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return false;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.size() > limit || text.find('\0') != std::string::npos) return false;
    *out = text;
    return true;
}

// "sections": [{"start", "end", "label"}], in order and apart.
bool Sections(const Json& music, std::vector<CompanionMusic::Section>* out, std::string* error) {
    const auto it = music.find("sections");
    if (it == music.end()) return true;
    const std::string wrong =
        FillArgs(KavTr("Companion",
                       "\"music\" の \"sections\" は {\"start\": 秒, \"end\": 秒, \"label\": 名前} の並びです"
                       "（時刻の順に重ならず、名前は %1 バイトまで、%2 個まで）。"),
                 {std::to_string(kCompanionMaxLabel), std::to_string(kCompanionMaxSections)});
    // The count is checked before the loop, so reserve never asks for more than
    // kCompanionMaxSections entries.
    if (!it->is_array() || it->size() > kCompanionMaxSections) return Refuse(error, wrong);
    std::vector<CompanionMusic::Section> sections;
    sections.reserve(it->size());
    for (const Json& entry : *it) {
        CompanionMusic::Section s;
        // Each section needs start < end and may not start before the previous one ends; [0, 10]
        // then [10, 20] is accepted, [0, 10] then [5, 15] refuses the whole "music" object.
        if (!entry.is_object() || !EntryTime(entry, "start", &s.start) || !EntryTime(entry, "end", &s.end) ||
            !EntryText(entry, "label", kCompanionMaxLabel, &s.label) || !(s.start < s.end) ||
            (!sections.empty() && s.start < sections.back().end))
            return Refuse(error, wrong);
        sections.push_back(std::move(s));
    }
    *out = std::move(sections);
    return true;
}

// "markers": [{"time", "name"}], put in time order.
bool Markers(const Json& music, std::vector<CompanionMusic::Marker>* out, std::string* error) {
    const auto it = music.find("markers");
    if (it == music.end()) return true;
    const std::string wrong =
        FillArgs(KavTr("Companion",
                       "\"music\" の \"markers\" は {\"time\": 秒, \"name\": 名前} の並びです"
                       "（名前は %1 バイトまで、%2 個まで）。"),
                 {std::to_string(kCompanionMaxName), std::to_string(kCompanionMaxMarkers)});
    // Unlike sections, markers may come in any time order; they are sorted below.
    if (!it->is_array() || it->size() > kCompanionMaxMarkers) return Refuse(error, wrong);
    std::vector<CompanionMusic::Marker> markers;
    markers.reserve(it->size());
    for (const Json& entry : *it) {
        CompanionMusic::Marker marker;
        if (!entry.is_object() || !EntryTime(entry, "time", &marker.time) ||
            !EntryText(entry, "name", kCompanionMaxName, &marker.name))
            return Refuse(error, wrong);
        markers.push_back(std::move(marker));
    }
    // A stable sort keeps markers with the same time in the order the file listed them.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    *out = std::move(markers);
    return true;
}

// `text` cut to at most `limit` bytes, not inside a character, and without NUL.
std::string Cut(const std::string& text, size_t limit) {
    // Everything from the first NUL on is dropped; with no NUL, find gives npos and the whole text
    // is kept.
    std::string out = text.substr(0, text.find('\0'));
    if (out.size() <= limit) return out;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
    out.resize(n);
    return out;
}

// "curves": the good entries into c->curves, a reason for each other one
// into c->leftOut (the first kCompanionMaxLeftOut, then a count).
void Curves(const Json& curves, Companion* c) {
    size_t dropped = 0;
    // Every skipped entry is counted, but only the first kCompanionMaxLeftOut keep their reason;
    // the count of the rest is added once at the end.
    auto leave = [&](std::string why) {
        if (++dropped <= kCompanionMaxLeftOut) c->leftOut.push_back(std::move(why));
    };
    if (!curves.is_array()) {
        leave(KavTr("Companion", "\"curves\" がカーブの並びではないため、カーブをすべて読み飛ばしました。"));
        return;
    }
    // One flag per slot, set only after a curve for it parsed, so the first good entry for a slot
    // wins.
    bool seen[kCompanionSlots] = {};
    size_t index = 0;
    for (const Json& entry : curves) {
        // Counted before any check, so the message numbers match the entry's place in the file
        // counting from 1.
        ++index;
        const std::string which = std::to_string(index);
        if (!entry.is_object()) {
            leave(FillArgs(KavTr("Companion",
                                 "\"curves\" の %1 番目は {\"slot\": 番号, \"curve\": カーブ} "
                                 "ではないため読み飛ばしました。"),
                           {which}));
            continue;
        }
        const auto slot = entry.find("slot");
        if (slot == entry.end() || !slot->is_number_integer()) {
            leave(FillArgs(
                KavTr("Companion", "\"curves\" の %1 番目の \"slot\" が整数ではないため読み飛ばしました。"),
                {which}));
            continue;
        }
        // Signed and unsigned apart, so that neither end wraps round.
        const bool inside = slot->is_number_unsigned() ? slot->get<uint64_t>() < uint64_t(kCompanionSlots)
                                                       : slot->get<int64_t>() >= 0;
        if (!inside) {
            leave(FillArgs(
                KavTr("Companion",
                      "\"curves\" の %1 番目のスロット %2 は 0 から %3 までにないため読み飛ばしました。"),
                {which, slot->dump(), std::to_string(kCompanionSlots - 1)}));
            continue;
        }
        // Safe as int: the test above has already put the value within 0..kCompanionSlots-1.
        const int n = slot->get<int>();
        const std::string at = std::to_string(n);
        const auto curve = entry.find("curve");
        if (curve == entry.end() || !curve->is_string()) {
            leave(FillArgs(KavTr("Companion", "スロット %1 のカーブが文字列ではないため読み飛ばしました。"),
                           {at}));
            continue;
        }
        // A first entry for a slot whose text failed to parse never set the flag, so a later good
        // one for the same slot is still taken.
        if (seen[n]) {
            leave(FillArgs(KavTr("Companion",
                                 "スロット %1 のカーブが二度書かれているため、後のものを読み飛ばしました。"),
                           {at}));
            continue;
        }
        TimingCurve parsed;
        std::string why;
        if (!ParseCurveText(curve->get_ref<const std::string&>(), &parsed, &why)) {
            leave(FillArgs(KavTr("Companion", "スロット %1 のカーブを読み飛ばしました: %2"), {at, why}));
            continue;
        }
        seen[n] = true;
        // A linear curve marks its slot as seen but is not kept; the writers leave linear curves
        // out too, so they never appear in a saved file.
        if (!parsed.IsLinear()) c->curves.push_back({n, parsed});
    }
    if (dropped > kCompanionMaxLeftOut)
        c->leftOut.push_back(FillArgs(KavTr("Companion", "ほかに %1 件のカーブを読み飛ばしました。"),
                                      {std::to_string(dropped - kCompanionMaxLeftOut)}));
    // Slots are unique here, so sorting by slot alone gives one fixed order whatever order the
    // file used.
    std::sort(c->curves.begin(), c->curves.end(),
              [](const CompanionCurve& a, const CompanionCurve& b) { return a.slot < b.slot; });
}

// A camera key's [x, y, z]: three numbers within kCompanionMaxDistance.
bool Position(const Json& key, const char* name, D3DXVECTOR3* out) {
    const auto it = key.find(name);
    if (it == key.end() || !it->is_array() || it->size() != 3) return false;
    // Every element is checked as a double before the narrowing to float, and the negated
    // comparison also turns away NaN.
    float v[3];
    for (int i = 0; i < 3; ++i) {
        const Json& n = (*it)[size_t(i)];
        if (!n.is_number() || !(std::fabs(n.get<double>()) <= kCompanionMaxDistance)) return false;
        v[i] = n.get<float>();
    }
    *out = {v[0], v[1], v[2]};
    return true;
}

// A key's anchor is stored as its index in this list, both when read and when written, so
// reordering it changes what existing files mean.
const char* const kAnchorNames[] = {"world", "figure", "smooth"};

// One camera key; false with *why (untranslated detail) for one that is not.
bool CameraKeyOf(const Json& entry, CameraKey* key, std::string* why) {
    if (!entry.is_object()) return false;
    CameraKey k;
    if (!EntryTime(entry, "time", &k.time) || !Position(entry, "eye", &k.eye) ||
        !Position(entry, "target", &k.target))
        return false;
    if (const auto roll = entry.find("roll"); roll != entry.end()) {
        if (!roll->is_number() || !(std::fabs(roll->get<double>()) <= 36000)) return false;
        k.roll = roll->get<float>();
    }
    if (const auto fov = entry.find("fov"); fov != entry.end()) {
        if (!fov->is_number() ||
            !(fov->get<double>() >= kCameraMinFov && fov->get<double>() <= kCameraMaxFov))
            return false;
        k.fov = fov->get<float>();
    }
    if (const auto anchor = entry.find("anchor"); anchor != entry.end()) {
        if (!anchor->is_string()) return false;
        const auto name = std::find(std::begin(kAnchorNames), std::end(kAnchorNames), *anchor);
        if (name == std::end(kAnchorNames)) return false;
        k.anchor = CameraAnchor(name - std::begin(kAnchorNames));
    }
    if (const auto next = entry.find("next"); next != entry.end()) {
        if (!next->is_string()) return false;
        // The word "cut" is tested first; any other string must parse as a curve, or the key is
        // dropped.
        if (*next == "cut")
            k.cut = true;
        else if (!ParseCurveText(next->get_ref<const std::string&>(), &k.curve, why))
            return false;
    }
    *key = k;
    return true;
}

// "camera": its good keys into c->camera, a reason for each other one into c->leftOut.
void Camera(const Json& camera, Companion* c) {
    // The "keys" lookup is made only on an object; anything else is skipped as a whole with one
    // reason.
    const auto keys = camera.is_object() ? camera.find("keys") : camera.end();
    if (!camera.is_object() || keys == camera.end() || !keys->is_array()) {
        c->leftOut.push_back(
            KavTr("Companion", "\"camera\" がカメラキーの並びではないため、カメラを読み飛ばしました。"));
        return;
    }
    c->cameraUnknown = Unknown(camera, kCameraKeys);
    size_t dropped = 0, index = 0;
    for (const Json& entry : *keys) {
        ++index;
        CameraKey key;
        std::string why;
        // Once the track holds kCompanionMaxCameraKeys keys, every later entry counts as dropped,
        // good or not, and its reason is the limit instead of its shape.
        if (c->camera.keys.size() < kCompanionMaxCameraKeys && CameraKeyOf(entry, &key, &why)) {
            c->camera.keys.push_back(key);
            continue;
        }
        // This counter is separate from the one in Curves, so leftOut can hold up to
        // kCompanionMaxLeftOut reasons from each, plus one total line each.
        if (++dropped > kCompanionMaxLeftOut) continue;
        c->leftOut.push_back(
            c->camera.keys.size() >= kCompanionMaxCameraKeys
                ? FillArgs(KavTr("Companion", "カメラキーは %1 個までのため、%2 番目から読み飛ばしました。"),
                           {std::to_string(kCompanionMaxCameraKeys), std::to_string(index)})
                : FillArgs(
                      KavTr(
                          "Companion",
                          "カメラキーの %1 番目は {\"time\": 秒, \"eye\": [x, y, z], \"target\": [x, y, z], "
                          "...} として読めないため読み飛ばしました。%2"),
                      {std::to_string(index), why}));
    }
    if (dropped > kCompanionMaxLeftOut)
        c->leftOut.push_back(FillArgs(KavTr("Companion", "ほかに %1 個のカメラキーを読み飛ばしました。"),
                                      {std::to_string(dropped - kCompanionMaxLeftOut)}));
    SortCameraKeys(&c->camera);
}

Json Vector(const D3DXVECTOR3& v) { return Json::array({v.x, v.y, v.z}); }

// "camera", or null when the track has no keys.
Json CameraJson(const Companion& c) {
    Json keys = Json::array();
    // A copy is sorted because `c` is const; the caller's track keeps its own order.
    CameraTrack sorted = c.camera;
    SortCameraKeys(&sorted);
    for (const CameraKey& k : sorted.keys) {
        // The same limit Camera reads with, so a written file never has keys the reader would drop
        // for count.
        if (keys.size() == kCompanionMaxCameraKeys) break;
        Json key = Json::object();
        key["time"] = k.time;
        key["eye"] = Vector(k.eye);
        key["target"] = Vector(k.target);
        key["roll"] = k.roll;
        // Field of view and anchor are pulled into the reader's ranges, so an out-of-range value
        // in memory still saves as a key that loads; an anchor value past the list writes the last
        // name.
        key["fov"] = std::clamp(k.fov, kCameraMinFov, kCameraMaxFov);
        key["anchor"] = kAnchorNames[std::min<size_t>(size_t(k.anchor), 2)];
        key["next"] = k.cut ? std::string("cut") : CurveText(k.curve);
        keys.push_back(std::move(key));
    }
    // Null tells WriteCompanion to leave "camera" out, along with any unknown camera members.
    if (keys.empty()) return nullptr;
    Json camera = Json::object({{"keys", std::move(keys)}});
    AddUnknown(&camera, c.cameraUnknown);
    return camera;
}

// "music": the song, its offset and its beat grid, as companions and stages keep it.
bool ReadMusic(const Json& music, CompanionMusic* out, std::string* error) {
    // Any fault here refuses the whole file in Read, unlike curves and camera keys, which are
    // skipped one by one.
    if (!music.is_object()) return Refuse(error, KavTr("Companion", "\"music\" はオブジェクトです。"));
    CompanionMusic m;
    const auto path = music.find("path");
    if (path == music.end() || !path->is_string() || path->get_ref<const std::string&>().empty() ||
        path->get_ref<const std::string&>().find('\0') != std::string::npos)
        return Refuse(error,
                      KavTr("Companion", "\"music\" の \"path\" は曲のファイル名（空でない文字列）です。"));
    m.path = path->get<std::string>();
    // The checks run in this order, so when several members are wrong the message names the first
    // one met.
    if (!Seconds(music, "offset", &m.offset, error) || !MusicNumber(music, "volume", &m.volume, error) ||
        !Seconds(music, "firstBeat", &m.firstBeat, error))
        return false;
    // Volume is clamped rather than refused: 1.5 becomes 1.0 and -0.2 becomes 0.
    m.volume = std::clamp(m.volume, 0.0, 1.0);
    if (!Fitted(music, &m.fitted, error) || !Bars(music, &m, error) || !Sections(music, &m.sections, error) ||
        !Markers(music, &m.markers, error))
        return false;
    const auto muted = music.find("muted");
    if (muted != music.end()) {
        if (!muted->is_boolean())
            return Refuse(error, KavTr("Companion", "\"music\" の \"muted\" は true か false です。"));
        m.muted = muted->get<bool>();
    }
    if (music.contains("bpm")) {
        double bpm = 0;
        if (!MusicNumber(music, "bpm", &bpm, error)) return false;
        if (!(bpm >= kCompanionMinBpm && bpm <= kCompanionMaxBpm))
            return Refuse(error,
                          FillArgs(KavTr("Companion", "\"music\" の \"bpm\" は %1 から %2 までです（%3）。"),
                                   {Num(kCompanionMinBpm), Num(kCompanionMaxBpm), Num(bpm)}));
        m.bpm = bpm;
    }
    m.unknown = Unknown(music, kMusicKeys);
    *out = std::move(m);
    return true;
}

bool Read(std::string_view bytes, Companion* out, std::string* error) {
    // Checked before any parsing, so an oversized file costs no parse time and the message gives
    // the limit in MB.
    if (bytes.size() > kCompanionMaxBytes)
        return Refuse(error,
                      FillArgs(KavTr("Companion", "ファイルが大きすぎます（%1 バイト、上限は %2 MB）。"),
                               {std::to_string(bytes.size()), std::to_string(kCompanionMaxBytes >> 20)}));
    Checker checker;
    // The first pass builds no values, so deep nesting and huge numbers are refused before the DOM
    // parse could build them.
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &checker)) {
        return Refuse(error,
                      checker.error.empty() ? KavTr("Companion", "JSON として読めません。") : checker.error);
    }
    // Exceptions are off: text that still fails here gives a discarded value, which the object
    // test below refuses.
    const Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!doc.is_object())
        return Refuse(error,
                      KavTr("Companion",
                            "振り付けの設定ファイルではありません（JSON のオブジェクトではありません）。"));
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || *format != kCompanionFormat)
        return Refuse(
            error,
            FillArgs(KavTr("Companion",
                           "振り付けの設定ファイルではありません（\"format\" が \"%1\" ではありません）。"),
                     {kCompanionFormat}));
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number())
        return Refuse(error, KavTr("Companion", "\"version\" がないか、数ではありません。"));
    const double v = version->get<double>();
    // The "newer" test comes before the integer test, so with kCompanionVersion at 3 a version of
    // 3.5 is told to update Kavelin, while 2.5 is refused as incorrect.
    if (v > kCompanionVersion)
        return Refuse(error, FillArgs(KavTr("Companion",
                                            "新しい Kavelin で保存されたファイルです（版 %1、この Kavelin "
                                            "が読めるのは版 %2 まで）。Kavelin を新しくしてください。"),
                                      {Num(v), std::to_string(kCompanionVersion)}));
    // Together with the test above, only the whole numbers 1 to kCompanionVersion are read.
    if (v != std::floor(v) || v < 1)
        return Refuse(error,
                      FillArgs(KavTr("Companion", "\"version\" が正しくありません（%1）。"), {Num(v)}));

    Companion c;
    c.unknown = Unknown(doc, kTopKeys);
    const auto music = doc.find("music");
    if (music != doc.end()) {
        CompanionMusic m;
        if (!ReadMusic(*music, &m, error)) return false;
        c.music = std::move(m);
    }
    if (const auto curves = doc.find("curves"); curves != doc.end()) Curves(*curves, &c);
    // The number of reasons that came from "curves", i.e. where the camera's reasons start in
    // leftOut.
    c.cameraLeftOut = c.leftOut.size();
    if (const auto camera = doc.find("camera"); camera != doc.end()) Camera(*camera, &c);
    const auto mod = doc.find("mod");
    if (mod != doc.end()) {
        const std::string wrong =
            KavTr("Companion", "\"mod\" は {\"bytes\": バイト数, \"fnv1a64\": 16 桁の 16 進数} です。");
        if (!mod->is_object()) return Refuse(error, wrong);
        const auto bytes = mod->find("bytes");
        const auto hash = mod->find("fnv1a64");
        // "bytes" must be a non-negative integer literal; a negative or fractional count refuses
        // the file.
        if (bytes == mod->end() || !bytes->is_number_unsigned() || hash == mod->end() || !hash->is_string())
            return Refuse(error, wrong);
        const std::string& hex = hash->get_ref<const std::string&>();
        // Exactly 16 lowercase hex digits, the form WriteCompanion prints; uppercase is refused,
        // and 16 digits always fit stoull's 64 bits.
        if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
            return Refuse(error, wrong);
        c.mod = CompanionModCheck{bytes->get<uint64_t>(), std::stoull(hex, nullptr, 16)};
    }
    *out = std::move(c);
    return true;
}

// The "music" object of a companion or a stage.
Json MusicJson(const CompanionMusic& m) {
    Json music = Json::object();
    music["path"] = m.path;
    music["offset"] = m.offset;
    music["volume"] = m.volume;
    music["muted"] = m.muted;
    // Optional members go out only when set, so a round trip does not add members the source
    // lacked.
    if (m.bpm) music["bpm"] = *m.bpm;
    music["firstBeat"] = m.firstBeat;
    if (!m.fitted.empty()) {
        Json fitted = Json::array();
        for (const auto& [from, to] : m.fitted) fitted.push_back(Json::array({from, to}));
        music["fitted"] = std::move(fitted);
    }
    // Only what the reader takes back is written: a save never makes a
    // file that does not open.
    if (m.beatsPerBar == 3 || m.beatsPerBar == 4) {
        music["beatsPerBar"] = *m.beatsPerBar;
        // The bar beat is wrapped into 0..beatsPerBar-1 for the reader: -1 with 4 beats gives (-1
        // % 4 + 4) % 4 = 3.
        music["barBeat"] = (m.barBeat % *m.beatsPerBar + *m.beatsPerBar) % *m.beatsPerBar;
    }
    if (m.confidence && *m.confidence >= 0 && *m.confidence <= 1) music["confidence"] = *m.confidence;
    Json sections = Json::array();
    // `end` holds the end of the last section written, starting at the lowest time the reader
    // takes, so each written section starts no earlier than the previous one ended.
    double end = -kCompanionMaxSeconds;
    for (const auto& s : m.sections) {
        // A section that overlaps, runs backward or ends past the limit is skipped; since `end`
        // moves only on a written section, a skipped one does not push later ones out.
        if (sections.size() == kCompanionMaxSections || !(s.start >= end && s.start < s.end) ||
            s.end > kCompanionMaxSeconds)
            continue;
        sections.push_back(
            Json::object({{"start", s.start}, {"end", s.end}, {"label", Cut(s.label, kCompanionMaxLabel)}}));
        end = s.end;
    }
    if (!sections.empty()) music["sections"] = std::move(sections);
    // Sorted on a copy because `m` is const; the reader sorts anyway, but the cap below then keeps
    // the earliest markers.
    std::vector<CompanionMusic::Marker> sorted = m.markers;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    Json markers = Json::array();
    for (const auto& marker : sorted)
        if (markers.size() < kCompanionMaxMarkers && std::fabs(marker.time) <= kCompanionMaxSeconds)
            markers.push_back(
                Json::object({{"time", marker.time}, {"name", Cut(marker.name, kCompanionMaxName)}}));
    if (!markers.empty()) music["markers"] = std::move(markers);
    // Unknown members go last and never replace the ones just written.
    AddUnknown(&music, m.unknown);
    return music;
}

}  // namespace

// The FNV-1a step: each byte is xored in, then the hash is multiplied by the 64-bit FNV prime.
// Passing the last result back in lets a file be hashed in pieces; n = 0 returns `hash` unchanged.
uint64_t ModCheckAdd(uint64_t hash, const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The byte count and the hash of the whole text, in the pair form stored under "mod".
CompanionModCheck ModCheckOf(std::string_view modBytes) {
    return {modBytes.size(),
            ModCheckAdd(kModCheckStart, reinterpret_cast<const unsigned char*>(modBytes.data()),
                        modBytes.size())};
}

std::string WriteCompanion(const Companion& c) {
    Json doc = Json::object();
    doc["format"] = kCompanionFormat;
    // Always the current version, whatever version the companion was read from.
    doc["version"] = kCompanionVersion;
    if (c.music) doc["music"] = MusicJson(*c.music);
    Json curves = Json::array();
    // Linear curves and slots outside 0..kCompanionSlots-1 are left out; the rest keep the order
    // of c.curves.
    for (const CompanionCurve& entry : c.curves)
        if (!entry.curve.IsLinear() && entry.slot >= 0 && entry.slot < kCompanionSlots)
            curves.push_back(Json::object({{"slot", entry.slot}, {"curve", CurveText(entry.curve)}}));
    if (!curves.empty()) doc["curves"] = std::move(curves);
    if (Json camera = CameraJson(c); !camera.is_null()) doc["camera"] = std::move(camera);
    if (c.mod) {
        char hex[17];
        // Zero-padded lowercase, the form the reader requires: a hash of 0xabc prints as
        // "0000000000000abc".
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(c.mod->fnv1a64));
        doc["mod"] = Json::object({{"bytes", c.mod->bytes}, {"fnv1a64", hex}});
    }
    // Unknown top-level members go last and never replace the ones written above.
    AddUnknown(&doc, c.unknown);
    // Text that is not UTF-8 (a struct filled by hand) is written with U+FFFD
    // in its place rather than refused.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// *out is written only at the end of Read, so on every refusal, including the two caught below, it
// is left untouched.
bool ReadCompanion(std::string_view bytes, Companion* out, std::string* error) {
    try {
        return Read(bytes, out, error);
    } catch (const std::bad_alloc&) {
        return Refuse(error, KavTr("Companion", "メモリが足りないため読み込めません。"));
    } catch (const nlohmann::json::exception&) {
        // The checks above leave nothing for the library to refuse.
        return Refuse(error, KavTr("Companion", "JSON として読めません。"));
    }
}

// `curves` must point to kCompanionSlots entries; the result lists the non-linear ones in
// ascending slot order.
std::vector<CompanionCurve> CompanionCurvesOf(const TimingCurve* curves) {
    std::vector<CompanionCurve> out;
    for (int n = 0; n < kCompanionSlots; ++n)
        if (!curves[n].IsLinear()) out.push_back({n, curves[n]});
    return out;
}

void CurvesFromCompanion(const std::vector<CompanionCurve>& stored, TimingCurve* curves) {
    // Every slot is reset first, so a slot missing from `stored` ends as TimingCurve{}; of
    // duplicate slots the later entry wins, and slots out of range are skipped.
    std::fill(curves, curves + kCompanionSlots, TimingCurve{});
    for (const CompanionCurve& c : stored)
        if (c.slot >= 0 && c.slot < kCompanionSlots) curves[c.slot] = c.curve;
}

// Only '/' separates folders: "a/b.mod" gives "a/b.dance", and "dir.v2/file" has its dot before
// the name, so it gives "dir.v2/file.dance".
std::string CompanionPathFor(const std::string& modPath) {
    const size_t slash = modPath.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = modPath.rfind('.');
    // A dot that starts the name (".mod") makes a hidden file, not an extension.
    if (dot == std::string::npos || dot <= name) return modPath + kCompanionExtension;
    return modPath.substr(0, dot) + kCompanionExtension;
}

// Only the first pass is run: syntax, depth and numbers, with no size limit and no value built.
bool CheckJsonText(std::string_view text, std::string* error) {
    Checker checker;
    if (Json::sax_parse(text.begin(), text.end(), &checker)) return true;
    return Refuse(error,
                  checker.error.empty() ? KavTr("Companion", "JSON として読めません。") : checker.error);
}

bool ReadCompanionMusic(std::string_view text, CompanionMusic* out, std::string* error) {
    try {
        // Unlike Read, the size refusal uses the general message rather than naming the limit.
        if (text.size() > kCompanionMaxBytes)
            return Refuse(error, KavTr("Companion", "JSON として読めません。"));
        Checker checker;
        if (!Json::sax_parse(text.begin(), text.end(), &checker))
            return Refuse(
                error, checker.error.empty() ? KavTr("Companion", "JSON として読めません。") : checker.error);
        // Exceptions are off, so text that parses to no object reaches ReadMusic and is refused
        // there as "music" not being an object.
        return ReadMusic(Json::parse(text.begin(), text.end(), nullptr, false), out, error);
    } catch (const std::bad_alloc&) {
        return Refuse(error, KavTr("Companion", "メモリが足りないため読み込めません。"));
    } catch (const nlohmann::json::exception&) {
        return Refuse(error, KavTr("Companion", "JSON として読めません。"));
    }
}

// One compact line of the same "music" object, which ReadCompanionMusic reads back.
std::string WriteCompanionMusic(const CompanionMusic& music) {
    return MusicJson(music).dump(-1, ' ', false, Json::error_handler_t::replace);
}

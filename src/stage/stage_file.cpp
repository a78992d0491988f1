// A stage's file (see stage_file.h).
#include "stage_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>

#include "platform/os/number_text.h"
#include "platform/os/tr_text.h"

// Written into "format" and required there by Read.
const char kStageFormat[] = "kavelin-stage";
const char kStageExtension[] = ".stage";

namespace {

// Keys keep the order they came in, so that unknown ones go back as they were.
using Json = nlohmann::ordered_json;

// Always false, so a check can `return Refuse(...)`. A null `error` just drops the text.
bool Refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

std::string Num(double v) { return NumberText(v, 6); }

// Keys outside these lists are kept in `unknown` and written back by WriteStage.
const char* const kTopKeys[] = {"format", "version", "music", "dancers"};
const char* const kDancerKeys[] = {"mod", "x", "z", "facing", "mirror", "delayBeats", "delaySeconds"};

template <size_t N>
std::string Unknown(const Json& object, const char* const (&known)[N]) {
    // Collects every key not in `known` into one object. It is dumped compactly with bad UTF-8
    // replaced rather than thrown on. No extras gives an empty string.
    Json rest = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(std::begin(known), std::end(known), [&key](const char* k) { return key == k; }))
            rest[key] = *it;
    }
    return rest.empty() ? std::string() : rest.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parsed without exceptions: text that is not a JSON object adds nothing.
void AddUnknown(Json* to, const std::string& unknown) {
    if (unknown.empty()) return;
    const Json rest = Json::parse(unknown, nullptr, false);
    if (!rest.is_object()) return;
    for (const auto& [key, value] : rest.items())
        if (!to->contains(key)) (*to)[key] = value;
}

// A number of a dancer within [lo, hi]; absent leaves *out as it is. Empty
// when it was taken, else why not.
std::string DancerNumber(const Json& d, const char* key, double lo, double hi, double* out) {
    const auto it = d.find(key);
    if (it == d.end()) return {};
    if (!it->is_number()) return FillArgs(KavTr("Stage", "\"%1\" が数ではありません"), {key});
    const double v = it->get<double>();
    // Written as a negation, this also refuses a value that compares false both ways.
    if (!(v >= lo && v <= hi))
        return FillArgs(KavTr("Stage", "\"%1\" は %2 から %3 までです（%4）"),
                        {key, Num(lo), Num(hi), Num(v)});
    *out = v;
    return {};
}

// One dancer, or why it is left out.
std::string Dancer(const Json& d, StageDancer* out) {
    if (!d.is_object()) return KavTr("Stage", "オブジェクトではありません");
    const auto mod = d.find("mod");
    if (mod == d.end() || !mod->is_string())
        return KavTr("Stage", "\"mod\" （振り付けファイルの名前）がありません");
    const std::string& path = mod->get_ref<const std::string&>();
    // Refused names: empty, longer than kStageMaxPath, containing NUL, or ending in '/', which
    // names a folder.
    if (path.empty() || path.size() > kStageMaxPath || path.find('\0') != std::string::npos ||
        path.back() == '/')
        return KavTr("Stage", "\"mod\" がファイルの名前ではありません");
    StageDancer s;
    s.mod = path;
    std::string why;
    // The first failing key's reason is returned and the rest are not read. An absent key keeps
    // StageDancer's default.
    if (!(why = DancerNumber(d, "x", -kStageMaxPlace, kStageMaxPlace, &s.x)).empty() ||
        !(why = DancerNumber(d, "z", -kStageMaxPlace, kStageMaxPlace, &s.z)).empty() ||
        !(why = DancerNumber(d, "facing", -kStageMaxFacing, kStageMaxFacing, &s.facing)).empty() ||
        !(why = DancerNumber(d, "delayBeats", 0, kStageMaxDelayBeats, &s.delayBeats)).empty() ||
        !(why = DancerNumber(d, "delaySeconds", 0, kStageMaxDelaySeconds, &s.delaySeconds)).empty())
        return why;
    if (const auto mirror = d.find("mirror"); mirror != d.end()) {
        if (!mirror->is_boolean()) return KavTr("Stage", "\"mirror\" は true か false です");
        s.mirror = mirror->get<bool>();
    }
    s.unknown = Unknown(d, kDancerKeys);
    *out = std::move(s);
    return {};
}

bool Read(std::string_view bytes, Stage* out, std::string* error) {
    // The size is checked before any parsing, so an oversized file is never parsed.
    if (bytes.size() > kStageMaxBytes)
        return Refuse(error, FillArgs(KavTr("Stage", "ファイルが大きすぎます（%1 バイト、上限は %2 MB）。"),
                                      {std::to_string(bytes.size()), std::to_string(kStageMaxBytes >> 20)}));
    if (!CheckJsonText(bytes, error)) return false;
    // Exceptions are off: text that does not parse gives a discarded value, which fails the object
    // test below as "not a stage file".
    const Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (!doc.is_object() || format == doc.end() || !format->is_string() || *format != kStageFormat)
        return Refuse(
            error,
            FillArgs(
                KavTr("Stage", "ステージのファイルではありません（\"format\" が \"%1\" ではありません）。"),
                {kStageFormat}));
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number())
        return Refuse(error, KavTr("Stage", "\"version\" がないか、数ではありません。"));
    const double v = version->get<double>();
    // A newer version is refused with the upgrade message before the integer check. A fraction or
    // a version below 1 gets the plain refusal.
    if (v > kStageVersion)
        return Refuse(error, FillArgs(KavTr("Stage",
                                            "新しい Kavelin で保存されたステージです（版 %1、この Kavelin "
                                            "が読めるのは版 %2 まで）。Kavelin を新しくしてください。"),
                                      {Num(v), std::to_string(kStageVersion)}));
    if (v != std::floor(v) || v < 1)
        return Refuse(error, FillArgs(KavTr("Stage", "\"version\" が正しくありません（%1）。"), {Num(v)}));

    Stage s;
    s.unknown = Unknown(doc, kTopKeys);
    if (const auto music = doc.find("music"); music != doc.end()) {
        CompanionMusic m;
        std::string why;
        // The music object is re-serialised and read by the companion's reader. A bad music block
        // refuses the whole stage, not just the music.
        if (!ReadCompanionMusic(music->dump(), &m, &why)) return Refuse(error, why);
        s.music = std::move(m);
    }
    const auto dancers = doc.find("dancers");
    if (dancers == doc.end() || !dancers->is_array())
        return Refuse(error, KavTr("Stage", "\"dancers\" （踊り手の並び）がありません。"));
    // Too many dancers refuses the file rather than cutting it down; WriteStage stops at this same
    // limit.
    if (dancers->size() > kStageMaxDancers)
        return Refuse(error, FillArgs(KavTr("Stage", "踊り手が多すぎます（%1 人、上限は %2 人）。"),
                                      {std::to_string(dancers->size()), std::to_string(kStageMaxDancers)}));
    // index counts every entry, dropped ones too, so a message names the dancer's place in the
    // file.
    size_t index = 0, dropped = 0;
    for (const Json& d : *dancers) {
        ++index;
        StageDancer dancer;
        const std::string why = Dancer(d, &dancer);
        if (why.empty()) {
            s.dancers.push_back(std::move(dancer));
        } else if (++dropped <= kStageMaxLeftOut) {
            s.leftOut.push_back(FillArgs(KavTr("Stage", "%1 番目の踊り手を読み飛ばしました: %2。"),
                                         {std::to_string(index), why}));
        }
    }
    if (dropped > kStageMaxLeftOut)
        s.leftOut.push_back(FillArgs(KavTr("Stage", "ほかに %1 人の踊り手を読み飛ばしました。"),
                                     {std::to_string(dropped - kStageMaxLeftOut)}));
    *out = std::move(s);
    return true;
}

// A value within [lo, hi], 0 for one that is not a number.
double Within(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0; }

}  // namespace

std::string WriteStage(const Stage& stage) {
    Json doc = Json::object();
    doc["format"] = kStageFormat;
    doc["version"] = kStageVersion;
    if (stage.music) {
        Json music = Json::parse(WriteCompanionMusic(*stage.music), nullptr, false);
        if (music.is_object()) doc["music"] = std::move(music);
    }
    Json dancers = Json::array();
    for (const StageDancer& d : stage.dancers) {
        // Stops at the limit Read accepts, so a written file can always be read back.
        if (dancers.size() == kStageMaxDancers) break;
        Json j = Json::object();
        j["mod"] = d.mod;
        // Clamped into the ranges Read checks, with non-finite values written as 0, so a stage
        // read back drops no dancer for its numbers.
        j["x"] = Within(d.x, -kStageMaxPlace, kStageMaxPlace);
        j["z"] = Within(d.z, -kStageMaxPlace, kStageMaxPlace);
        j["facing"] = Within(d.facing, -kStageMaxFacing, kStageMaxFacing);
        j["mirror"] = d.mirror;
        j["delayBeats"] = Within(d.delayBeats, 0, kStageMaxDelayBeats);
        j["delaySeconds"] = Within(d.delaySeconds, 0, kStageMaxDelaySeconds);
        // Unknown keys come after the known ones, which they cannot replace.
        AddUnknown(&j, d.unknown);
        dancers.push_back(std::move(j));
    }
    doc["dancers"] = std::move(dancers);
    AddUnknown(&doc, stage.unknown);
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool ReadStage(std::string_view bytes, Stage* out, std::string* error) {
    // Read can still throw (allocation, JSON access). Both kinds of throw become a refusal.
    try {
        return Read(bytes, out, error);
    } catch (const std::bad_alloc&) {
        return Refuse(error, KavTr("Stage", "メモリが足りないため読み込めません。"));
    } catch (const nlohmann::json::exception&) {
        return Refuse(error, KavTr("Stage", "JSON として読めません。"));
    }
}

double DancerDelaySeconds(const StageDancer& dancer, std::optional<double> bpm) {
    // Beats count only with a positive tempo. Example: 2 beats at 120 bpm = 1 s, plus delaySeconds
    // 0.5 gives 1.5 s.
    const double beats = bpm && *bpm > 0 ? dancer.delayBeats * 60.0 / *bpm : 0.0;
    return beats + dancer.delaySeconds;
}

// The reasons of the document rooms (choreography and companion files, songs,
// beats, beat fitting, timing curves) in both languages: Japanese as always
// without a translator, English through the catalogue with every number and
// name still in its place.
#include <gtest/gtest.h>

#include <QString>
#include <QTranslator>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/companion.h"
#include "files/modfile.h"
#include "model/pose_tools.h"
#include "music/beat_grid.h"
#include "music/beats.h"
#include "music/decode.h"
#include "platform/math/timing_curve.h"
#include "platform/os/tr_text.h"
#include "playback/beat_fit.h"

namespace {

// Points at the loaded catalogue only while the test below runs; English uses it without a check,
// so the translate hook must not reach English while this is null.
QTranslator* gEnglish = nullptr;

// Looks the text up in the catalogue under its context and falls back to the Japanese source when
// there is no entry, so a missing translation shows up as a mismatch with the English expectation
// instead of an empty string.
std::string English(const char* context, const char* text) {
    const QString t = gEnglish->translate(context, text);
    return t.isEmpty() ? std::string(text) : t.toStdString();
}

// A header that announces two parts in a file that holds less than one.
std::string ShortModReason() {
    // Zero bytes up to where records would start, with the signature copied over the front; the
    // zeros after it also terminate it.
    std::vector<unsigned char> head(kModRecordsStart, 0);
    std::memcpy(head.data(), kModSignature, std::strlen(kModSignature));
    const int32_t parts = 2;
    std::memcpy(head.data() + kModHeaderSize, &parts, 4);
    size_t needed = 0;
    std::string why;
    // The file size given is the header plus 10 bytes, less than one record, so the count of 2
    // cannot fit and the reason quotes both byte counts that Cases builds.
    EXPECT_EQ(ModCheckHeader(head.data(), head.size(), kModRecordsStart + 10, &needed, &why),
              ModError::Damaged);
    return why;
}

std::string CompanionReason(const char* text) {
    Companion c;
    std::string why;
    // Each text passed here must be refused as a whole; only the reason is kept.
    EXPECT_FALSE(ReadCompanion(text, &c, &why));
    return why;
}

// The first entry of "curves" the reader left out.
std::string LeftOut(const char* text) {
    Companion c;
    std::string why;
    // Here the file itself is accepted and the complaint goes into the entries left out instead;
    // an empty list yields an empty string, which then fails the comparison.
    EXPECT_TRUE(ReadCompanion(text, &c, &why)) << why;
    return c.leftOut.empty() ? std::string() : c.leftOut.front();
}

std::string FitReason(int from, int to, double bpm) {
    // With one beat given, the outcome rests on from, to and bpm alone: 0 to 2 at 1000 BPM falls
    // outside the tempo range, and 5 to 3 at 120 gives an empty slot range.
    float speeds[kSlotCount] = {};
    BeatFitRequest r;
    r.from = from;
    r.to = to;
    r.bpm = bpm;
    r.beats = {1.0};
    std::string why;
    EXPECT_FALSE(FitSlotsToBeats(speeds, r, nullptr, &why));
    return why;
}

// The reason function runs once per language, so it must rebuild its text on each call.
struct Case {
    const char* what;
    std::function<std::string()> reason;
    std::string japanese, english;
};

const std::vector<Case>& Cases() {
    // Built from the layout constants, so the expected counts follow any change to record or
    // header size, as ShortModReason's reason does.
    const std::string want = std::to_string(kModRecordsStart + 2 * kModRecordSize);
    const std::string have = std::to_string(kModRecordsStart + 10);
    // Static and built on the first call; the byte counts are copied into the strings at that
    // moment.
    static const std::vector<Case> cases = {
        {"choreography file cut short", ShortModReason,
         "ファイルが途中で終わっています（部品2個には" + want + "バイトが必要ですが、" + have +
             "バイトしかありません）。",
         "The file ends too early (2 parts need " + want + " bytes, but it has only " + have + " bytes)."},
        {"companion from a newer program",
         [] { return CompanionReason(R"({"format": "kavelin-dance", "version": 7})"); },
         "新しい Kavelin で保存されたファイルです（版 7、この Kavelin が読めるのは版 1 まで）。"
         "Kavelin を新しくしてください。",
         "The file was saved by a newer Kavelin (version 7; this Kavelin reads up to version 1). "
         "Please update Kavelin."},
        {"companion curve entry outside the slots",
         [] {
             return LeftOut(
                 R"({"format": "kavelin-dance", "version": 1, "curves": [{"slot": 999, "curve": "in"}]})");
         },
         "\"curves\" の 1 番目のスロット 999 は 0 から 199 までにないため読み飛ばしました。",
         "Entry 1 of \"curves\" was left out: its slot 999 is not from 0 to 199."},
        {"companion curve the curve reader refuses, reason within reason",
         [] {
             return LeftOut(
                 R"({"format": "kavelin-dance", "version": 1, "curves": [{"slot": 3, "curve": "bezier:0.2,y,0.3,1"}]})");
         },
         "スロット 3 のカーブを読み飛ばしました: ベジェカーブの値「y」は数ではありません",
         "The curve of slot 3 was left out: The Bézier value \"y\" is not a number"},
        {"unknown curve name",
         [] {
             TimingCurve c;
             std::string why;
             EXPECT_FALSE(ParseCurveText("wobble", &c, &why));
             return why;
         },
         "カーブ「wobble」は分かりません（linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2 のいずれかです）",
         "Unknown curve \"wobble\" (it is one of linear, in, out, in-out, hold, bezier:X1,Y1,X2,Y2)"},
        {"beat fit tempo", [] { return FitReason(0, 2, 1000); },
         "テンポは 20 から 400 BPM までです（指定: 1000）。",
         "The tempo must be from 20 to 400 BPM (given: 1000)."},
        {"beat fit range", [] { return FitReason(5, 3, 120); },
         "合わせるスロットの範囲がありません（5 から 3）。始めは 0 以上、終わりは始めより後で 199 までです。",
         "No slots to fit (5 to 3). The first slot is 0 or more, the last one comes after it and is 199 at "
         "most."},
        {"typed tempo",
         [] {
             std::string why;
             EXPECT_FALSE(CheckBpm(5, &why));
             return why;
         },
         "テンポは 20 から 400 BPM までです（指定: 5）。",
         "The tempo must be from 20 to 400 BPM (given: 5)."},
        {"song that is a folder",
         [] {
             Song song;
             std::string why;
             // The test data directory is a folder, so the song decoder is expected to refuse it
             // as not a regular file.
             EXPECT_FALSE(DecodeSong(KAV_TESTDATA_DIR, &song, &why, {}));
             return why;
         },
         "通常のファイルではないため、曲として読めません。",
         "It is not a regular file, so it cannot be read as a song."},
        {"beats of an empty song",
         [] {
             BeatAnalysis beats;
             std::string why;
             EXPECT_FALSE(AnalyzeBeats(Song{}, &beats, &why));
             return why;
         },
         "曲に一定の拍が見つかりません。", "The song has no steady beat."},
        {"angle order, translated where shown", [] { return KavTr("PoseTools", kAngleOrderText); },
         "Z、X、Y の順に、親の軸のまわりに回転します（単位は度）",
         "Turns about the parent's axes in the order Z, X, Y (in degrees)"},
    };
    return cases;
}

TEST(ReasonsInEnglish, JapaneseWithoutTranslatorEnglishWithIt) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral("kavelin_en"), QStringLiteral(KAV_TRANSLATIONS_DIR)));
    gEnglish = &english;
    // For each case, the same function first runs with no hook, which gives Japanese, and then
    // through the catalogue, which gives English.
    for (const Case& c : Cases()) {
        SetTranslateFunction(nullptr);
        EXPECT_EQ(c.reason(), c.japanese) << c.what;
        SetTranslateFunction(&English);
        EXPECT_EQ(c.reason(), c.english) << c.what;
    }
    // Clearing both leaves later tests in Japanese and leaves nothing pointing at the local
    // translator once it is destroyed.
    SetTranslateFunction(nullptr);
    gEnglish = nullptr;
}

}  // namespace

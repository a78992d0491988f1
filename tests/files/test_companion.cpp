// The companion file (*.dance): round trips, keys of newer versions kept
// through a save, values brought into range or refused, bytes that are not
// such a file refused with a reason, the struct left as it was, and the same
// text whatever the locale's numbers look like.
#include <gtest/gtest.h>

#include <string>

#include "comma_locale.h"
#include "files/companion.h"

namespace {

// Builds the struct most tests start from, with only music set, so mod, curves and camera are
// empty. The path has non-ASCII characters and a space, so it checks that UTF-8 text passes
// through both ways unchanged.
Companion Full() {
    Companion c;
    CompanionMusic m;
    m.path = "songs/曲 1.mp3";
    m.offset = -0.25;
    m.volume = 0.8;
    m.muted = true;
    m.bpm = 128.5;
    m.firstBeat = 0.12;
    c.music = m;
    return c;
}

}  // namespace

// The whole text is compared, so any change to key order, the two-space indent, number format or
// the final newline fails here. The write, read, write cycle must also give the same bytes.
TEST(Companion, WritesAFixedLayoutThatReadsBackTheSame) {
    const std::string text = WriteCompanion(Full());
    EXPECT_EQ(text,
              "{\n"
              "  \"format\": \"kavelin-dance\",\n"
              "  \"version\": 1,\n"
              "  \"music\": {\n"
              "    \"path\": \"songs/曲 1.mp3\",\n"
              "    \"offset\": -0.25,\n"
              "    \"volume\": 0.8,\n"
              "    \"muted\": true,\n"
              "    \"bpm\": 128.5,\n"
              "    \"firstBeat\": 0.12\n"
              "  }\n"
              "}\n");
    Companion back;
    std::string error;
    ASSERT_TRUE(ReadCompanion(text, &back, &error)) << error;
    ASSERT_TRUE(back.music);
    EXPECT_EQ(back.music->path, "songs/曲 1.mp3");
    EXPECT_EQ(back.music->offset, -0.25);
    EXPECT_EQ(back.music->volume, 0.8);
    EXPECT_TRUE(back.music->muted);
    EXPECT_EQ(back.music->bpm, 128.5);
    EXPECT_EQ(back.music->firstBeat, 0.12);
    EXPECT_EQ(WriteCompanion(back), text);

    // Every double comes back bit for bit, and a song without a known tempo
    // has no "bpm".
    Companion odd = Full();
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and -1/3 has endless digits. Both come back
    // equal only if the writer prints enough digits to round-trip every bit.
    odd.music->offset = 0.1 + 0.2;
    odd.music->firstBeat = -1.0 / 3;
    // With no tempo the key is left out rather than written as null; the reader refuses "bpm":
    // null, so writing null would make a file that does not open.
    odd.music->bpm.reset();
    const std::string oddText = WriteCompanion(odd);
    EXPECT_EQ(oddText.find("bpm"), std::string::npos);
    ASSERT_TRUE(ReadCompanion(oddText, &back, &error)) << error;
    EXPECT_EQ(back.music->offset, 0.1 + 0.2);
    EXPECT_EQ(back.music->firstBeat, -1.0 / 3);
    EXPECT_FALSE(back.music->bpm);

    // Fitted ranges follow the first beat, as pairs, and come back in order.
    Companion fitted = Full();
    // Each range has start below end and end at most 199. The reader refuses [0, 200], [8, 0] and
    // [4, 4].
    fitted.music->fitted = {{0, 8}, {12, 199}};
    const std::string fittedText = WriteCompanion(fitted);
    // The search includes the comma after firstBeat and the bracket on the same line, so it pins
    // both where "fitted" is placed and how the list opens.
    EXPECT_NE(fittedText.find("\"firstBeat\": 0.12,\n    \"fitted\": [\n"), std::string::npos) << fittedText;
    ASSERT_TRUE(ReadCompanion(fittedText, &back, &error)) << error;
    EXPECT_EQ(back.music->fitted, fitted.music->fitted);
    EXPECT_EQ(WriteCompanion(back), fittedText);

    // The .mod saved with it: its size and hash, the hash as 16 hex digits.
    Companion paired = Full();
    // The eight bytes of "zamoriko" give bytes == 8; the hash is checked through the struct read
    // back below.
    paired.mod = ModCheckOf("zamoriko");
    EXPECT_EQ(paired.mod->bytes, 8u);
    // With no input the hash stays at its starting value, so the start constant is the only seed.
    EXPECT_EQ(ModCheckOf("").fnv1a64, kModCheckStart);
    EXPECT_EQ(ModCheckOf("a").fnv1a64, 0xaf63dc4c8601ec8cull);  // FNV-1a's published value for "a"
    const std::string pairedText = WriteCompanion(paired);
    // Only the text up to the opening quote of the hash is matched. The hex digits themselves are
    // checked when the read-back mod compares equal to the one written.
    EXPECT_NE(pairedText.find("  \"mod\": {\n    \"bytes\": 8,\n    \"fnv1a64\": \""), std::string::npos)
        << pairedText;
    ASSERT_TRUE(ReadCompanion(pairedText, &back, &error)) << error;
    EXPECT_EQ(back.mod, paired.mod);
    EXPECT_EQ(WriteCompanion(back), pairedText);

    // An empty struct writes only format and version, with no "music" key. Reading that leaves
    // music unset.
    const std::string none = WriteCompanion(Companion{});
    EXPECT_EQ(none, "{\n  \"format\": \"kavelin-dance\",\n  \"version\": 1\n}\n");
    ASSERT_TRUE(ReadCompanion(none, &back, &error)) << error;
    EXPECT_FALSE(back.music);
}

// Bars, sections and markers come back as they were; markers are put in time
// order, and a song without them writes none of their keys.
TEST(Companion, BarsSectionsAndMarkersRoundTrip) {
    Companion c = Full();
    c.music->beatsPerBar = 3;
    c.music->barBeat = 2;
    c.music->confidence = 0.75;
    // There is a gap from 30.5 to 40, and sections may leave gaps. Only overlapping, backwards or
    // empty ones are refused, as the cases further down show.
    c.music->sections = {{0, 15.25, "A"}, {15.25, 30.5, "B"}, {40, 60, "イントロ"}};
    // The markers are out of time order, and two share 31.5. They come back sorted, with the two
    // at 31.5 still in their given order, and an empty name is allowed.
    c.music->markers = {{31.5, "サビ"}, {-0.5, ""}, {31.5, "二つ目"}};
    const std::string text = WriteCompanion(c);
    EXPECT_NE(text.find("    \"beatsPerBar\": 3,\n    \"barBeat\": 2,\n    \"confidence\": 0.75,\n"),
              std::string::npos)
        << text;
    Companion back;
    std::string error;
    ASSERT_TRUE(ReadCompanion(text, &back, &error)) << error;
    EXPECT_EQ(back.music->beatsPerBar, 3);
    EXPECT_EQ(back.music->barBeat, 2);
    EXPECT_EQ(back.music->confidence, 0.75);
    EXPECT_EQ(back.music->sections, c.music->sections);
    const std::vector<CompanionMusic::Marker> inOrder = {{-0.5, ""}, {31.5, "サビ"}, {31.5, "二つ目"}};
    EXPECT_EQ(back.music->markers, inOrder);
    EXPECT_TRUE(back.music->unknown.empty()) << back.music->unknown;
    // Writing what was read gives the same text as writing the original with its markers already
    // sorted. The sorting happens on read, not in the writer.
    EXPECT_EQ(WriteCompanion(back), WriteCompanion([&] {
                  Companion sorted = c;
                  sorted.music->markers = inOrder;
                  return sorted;
              }()));

    // A song with none of the optional keys writes none of them, and reading back leaves those
    // optionals unset.
    const std::string plain = WriteCompanion(Full());
    for (const char* key : {"beatsPerBar", "barBeat", "confidence", "sections", "markers"})
        EXPECT_EQ(plain.find(key), std::string::npos) << key;
    ASSERT_TRUE(ReadCompanion(plain, &back, &error)) << error;
    EXPECT_FALSE(back.music->beatsPerBar);
    EXPECT_FALSE(back.music->confidence);

    // A struct the reader would refuse is written as a file that opens, with
    // what does not fit left out or cut short at a character.
    Companion odd = Full();
    // barBeat -1 with 4 beats per bar reads back as 3, so the writer brings it into 0 to 3. A
    // confidence of 2 is left out, so it reads back unset.
    odd.music->beatsPerBar = 4;
    odd.music->barBeat = -1;
    odd.music->confidence = 2;
    // The first label is 40 + 20 ASCII bytes plus two 3-byte characters, 66 bytes. Cut at a
    // character boundary below the 64-byte limit (65 'A' is refused), it keeps one "あ": 63 bytes.
    // {1, 3} overlaps [0, 2) and {3, 3} is empty, so both are dropped.
    odd.music->sections = {{0, 2, std::string(40, 'A') + std::string(20, 'B') + "ああ"},
                           {1, 3, "overlaps"},
                           {3, 3, "empty"},
                           {2, 4, "C"}};
    // The far marker at 2e6 seconds is dropped. 999 'z' plus the 2-byte é is 1001 bytes, and 1001
    // 'x' is refused, so cutting at a character boundary drops the é whole and leaves 999 bytes.
    odd.music->markers = {{5, "x\0y"}, {2e6, "far"}, {1, std::string(999, 'z') + "é"}};
    ASSERT_TRUE(ReadCompanion(WriteCompanion(odd), &back, &error)) << error;
    EXPECT_EQ(back.music->barBeat, 3);
    EXPECT_FALSE(back.music->confidence);
    const std::vector<CompanionMusic::Section> kept = {
        {0, 2, std::string(40, 'A') + std::string(20, 'B') + "あ"}, {2, 4, "C"}};
    EXPECT_EQ(back.music->sections, kept);
    const std::vector<CompanionMusic::Marker> keptMarkers = {{1, std::string(999, 'z')}, {5, "x"}};
    EXPECT_EQ(back.music->markers, keptMarkers);

    // As many sections and markers as the bounds allow are read; one more is refused.
    auto many = [](const char* key, size_t n, const char* entry) {
        std::string list;
        for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + std::string(entry);
        return R"({"format": "kavelin-dance", "version": 1, "music": {"path": "a.mp3", ")" +
               std::string(key) + "\": [" + list + "]}}";
    };
    // Sections one second each, end to end.
    auto sections = [](size_t n) {
        std::string list;
        for (size_t i = 0; i < n; ++i)
            list += (i ? "," : "") + ("{\"start\": " + std::to_string(i) +
                                      ", \"end\": " + std::to_string(i + 1) + ", \"label\": \"A\"}");
        return R"({"format": "kavelin-dance", "version": 1, "music": {"path": "a.mp3", "sections": [)" +
               list + "]}}";
    };
    // Exactly the limit is read, and the limit plus one is refused with an error that names the
    // key.
    EXPECT_TRUE(
        ReadCompanion(many("markers", kCompanionMaxMarkers, R"({"time": 1, "name": "m"})"), &back, &error))
        << error;
    EXPECT_EQ(back.music->markers.size(), kCompanionMaxMarkers);
    EXPECT_FALSE(ReadCompanion(many("markers", kCompanionMaxMarkers + 1, R"({"time": 1, "name": "m"})"),
                               &back, &error));
    EXPECT_NE(error.find("\"markers\""), std::string::npos) << error;
    EXPECT_TRUE(ReadCompanion(sections(kCompanionMaxSections), &back, &error)) << error;
    EXPECT_EQ(back.music->sections.size(), kCompanionMaxSections);
    EXPECT_FALSE(ReadCompanion(sections(kCompanionMaxSections + 1), &back, &error));
    EXPECT_NE(error.find("\"sections\""), std::string::npos) << error;
}

// What a newer editor wrote survives a save by this one, in its own order,
// after the keys this version writes; missing values take their defaults.
TEST(Companion, UnknownKeysAreWrittenBackUnchanged) {
    // Unknown keys appear both at the top level and inside music, mixed in before and between
    // known keys. "alpha" is written in exponent form.
    const std::string newer = R"({"timing": {"curves": [[0, 0.5, 1], {"ease": "in"}]},
        "format": "kavelin-dance", "zeta": null, "version": 1,
        "music": {"fadeIn": 0.5, "path": "/music/a.ogg", "volume": 0.5, "cue": "サビ"},
        "alpha": 1e-3})";
    Companion c;
    std::string error;
    ASSERT_TRUE(ReadCompanion(newer, &c, &error)) << error;
    ASSERT_TRUE(c.music);
    // Values the file does not give take their defaults: offset 0, not muted, no tempo.
    EXPECT_EQ(c.music->offset, 0.0);
    EXPECT_FALSE(c.music->muted);
    EXPECT_FALSE(c.music->bpm);
    c.music->volume = 0.25;  // the user changes what this version knows
    // Known keys come first in their fixed order, with values from the struct (volume 0.25, not
    // the file's 0.5). After them come the unknown keys in their file order: fadeIn and cue inside
    // music, then timing, zeta and alpha at the top. Zero is written as 0.0, 1e-3 as 0.001, and
    // nested arrays and objects one element per line.
    EXPECT_EQ(WriteCompanion(c),
              "{\n"
              "  \"format\": \"kavelin-dance\",\n"
              "  \"version\": 1,\n"
              "  \"music\": {\n"
              "    \"path\": \"/music/a.ogg\",\n"
              "    \"offset\": 0.0,\n"
              "    \"volume\": 0.25,\n"
              "    \"muted\": false,\n"
              "    \"firstBeat\": 0.0,\n"
              "    \"fadeIn\": 0.5,\n"
              "    \"cue\": \"サビ\"\n"
              "  },\n"
              "  \"timing\": {\n"
              "    \"curves\": [\n"
              "      [\n"
              "        0,\n"
              "        0.5,\n"
              "        1\n"
              "      ],\n"
              "      {\n"
              "        \"ease\": \"in\"\n"
              "      }\n"
              "    ]\n"
              "  },\n"
              "  \"zeta\": null,\n"
              "  \"alpha\": 0.001\n"
              "}\n");
    // Unknown keys never replace known ones.
    Companion forged;
    // The unknown text holds keys with the names of known ones. They do not override what the
    // writer puts out, since a version of 7 would be refused. Only "extra" survives, kept as
    // compact JSON.
    forged.unknown = R"({"version": 7, "format": "other", "extra": true})";
    Companion back;
    ASSERT_TRUE(ReadCompanion(WriteCompanion(forged), &back, &error)) << error;
    EXPECT_EQ(back.unknown, R"({"extra":true})");
}

// Volume is held to 0 through 1, with both ends kept as they are, instead of being refused.
TEST(Companion, VolumeOutsideItsRangeIsClamped) {
    const struct {
        const char* volume;
        double read;
    } cases[] = {{"1.5", 1.0}, {"-0.2", 0.0}, {"0", 0.0}, {"1", 1.0}, {"0.3", 0.3}};
    for (const auto& c : cases) {
        Companion out;
        std::string error;
        const std::string text =
            std::string(R"({"format":"kavelin-dance","version":1,"music":{"path":"a.mp3","volume":)") +
            c.volume + "}}";
        ASSERT_TRUE(ReadCompanion(text, &out, &error)) << c.volume << ": " << error;
        EXPECT_EQ(out.music->volume, c.read) << c.volume;
    }
}

// Each case starts from Full with an unknown key set. After a refusal, the struct must still write
// the same text, so a failed read leaves its output struct untouched.
TEST(Companion, RefusesBrokenFilesWithAReasonAndKeepsTheStruct) {
    const std::string good = WriteCompanion(Full());
    auto music = [](const std::string& members) {
        return R"({"format": "kavelin-dance", "version": 1, "music": {"path": "a.mp3", )" + members + "}}";
    };
    // Depth: the top object is level 1, so 63 arrays inside it reach 64.
    auto nested = [](int arrays) {
        return R"({"format": "kavelin-dance", "version": 1, "x": )" + std::string(size_t(arrays), '[') +
               std::string(size_t(arrays), ']') + "}";
    };
    // Spaces inserted after the opening brace keep the JSON valid while making it exactly one byte
    // over kCompanionMaxBytes, so the refusal comes from size alone.
    std::string tooLarge = good;
    tooLarge.insert(1, kCompanionMaxBytes + 1 - good.size(), ' ');
    // Each case gives the bytes and a part of the error it must produce. The 100000 unclosed
    // brackets are refused for depth, not as broken JSON, so depth is checked while parsing. Some
    // values are refused even when written in a valid JSON form. 4.0 is refused where an integer
    // is needed, and 2^64 - 1 is refused as a slot, barBeat or fitted end. barBeat without
    // beatsPerBar is refused wherever it appears, so it is checked after both keys are read.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "JSON として読めません"},
        {"truncated", good.substr(0, good.size() / 2), "JSON として読めません"},
        {"trailing text", good + "x", "JSON として読めません"},
        {"not UTF-8", music("\"cue\": \"\xff\xfe\""), "JSON として読めません"},
        {"NaN", music("\"offset\": NaN"), "JSON として読めません"},
        {"Infinity", music("\"offset\": -Infinity"), "JSON として読めません"},
        {"comment", "// dance\n" + good, "JSON として読めません"},
        {"too deep", nested(64), "入れ子が深すぎます（64 段まで）"},
        {"very deep", std::string(100000, '['), "入れ子が深すぎます"},
        {"too large", tooLarge, "ファイルが大きすぎます"},
        {"not an object", "[1, 2]", "JSON のオブジェクトではありません"},
        {"no format", R"({"version": 1})", "\"format\" が \"kavelin-dance\" ではありません"},
        {"other format", R"({"format": "kavelin-dance2", "version": 1})", "\"format\""},
        {"format not a string", R"({"format": 1, "version": 1})", "\"format\""},
        {"no version", R"({"format": "kavelin-dance"})", "\"version\" がないか"},
        {"version as text", R"({"format": "kavelin-dance", "version": "1"})", "\"version\" がないか"},
        {"newer version", R"({"format": "kavelin-dance", "version": 2})",
         "新しい Kavelin で保存されたファイルです（版 2"},
        {"version 0", R"({"format": "kavelin-dance", "version": 0})", "\"version\" が正しくありません"},
        {"music not an object", R"({"format": "kavelin-dance", "version": 1, "music": "a.mp3"})",
         "\"music\" はオブジェクトです"},
        {"music null", R"({"format": "kavelin-dance", "version": 1, "music": null})",
         "\"music\" はオブジェクト"},
        {"no path", R"({"format": "kavelin-dance", "version": 1, "music": {}})", "\"path\""},
        {"path a number", R"({"format": "kavelin-dance", "version": 1, "music": {"path": 3}})", "\"path\""},
        {"empty path", R"({"format": "kavelin-dance", "version": 1, "music": {"path": ""}})", "\"path\""},
        {"NUL in path", R"({"format": "kavelin-dance", "version": 1, "music": {"path": "a\u0000.mp3"}})",
         "\"path\""},
        {"offset as text", music("\"offset\": \"0.5\""), "\"offset\" は数です"},
        {"volume a bool", music("\"volume\": true"), "\"volume\" は数です"},
        {"muted as text", music("\"muted\": \"yes\""), "\"muted\" は true か false です"},
        {"bpm null", music("\"bpm\": null"), "\"bpm\" は数です"},
        {"bpm too slow", music("\"bpm\": 19.5"), "\"bpm\" は 20 から 400 までです（19.5）"},
        {"bpm huge", music("\"bpm\": 1e300"), "\"bpm\" は 20 から 400 まで"},
        {"number past double", music("\"offset\": 1e999"), "数が大きすぎます（1e999）"},
        {"integer past double", music("\"firstBeat\": -" + std::string(400, '9')), "数が大きすぎます"},
        {"offset too far", music("\"offset\": 1e7"), "\"offset\" は ±1e+06 秒までです"},
        {"first beat too far", music("\"firstBeat\": -2e6"), "\"firstBeat\" は ±1e+06 秒まで"},
        {"fitted not a list", music("\"fitted\": {\"0\": 8}"), "\"fitted\" はスロットの範囲"},
        {"fitted range of one", music("\"fitted\": [[0]]"), "\"fitted\""},
        {"fitted backwards", music("\"fitted\": [[8, 0]]"), "\"fitted\""},
        {"fitted empty range", music("\"fitted\": [[4, 4]]"), "\"fitted\""},
        {"fitted past the slots", music("\"fitted\": [[0, 200]]"), "\"fitted\""},
        {"fitted negative", music("\"fitted\": [[-1, 3]]"), "\"fitted\""},
        {"fitted fraction", music("\"fitted\": [[0, 2.5]]"), "\"fitted\""},
        {"fitted huge", music("\"fitted\": [[0, 18446744073709551615]]"), "\"fitted\""},
        {"bars of 2", music("\"beatsPerBar\": 2"), "\"beatsPerBar\" は 3 か 4 です"},
        {"bars as text", music("\"beatsPerBar\": \"4\""), "\"beatsPerBar\""},
        {"bars fraction", music("\"beatsPerBar\": 4.0"), "\"beatsPerBar\""},
        {"bar beat past the bar", music("\"beatsPerBar\": 3, \"barBeat\": 3"),
         "\"barBeat\" は 0 から 2 までの整数です"},
        {"bar beat negative", music("\"barBeat\": -1, \"beatsPerBar\": 4"), "\"barBeat\" は 0 から 3"},
        {"bar beat without bars", music("\"barBeat\": 1"), "\"barBeat\""},
        {"bar beat huge", music("\"beatsPerBar\": 4, \"barBeat\": 18446744073709551615"), "\"barBeat\""},
        {"confidence over 1", music("\"confidence\": 1.5"), "\"confidence\" は 0 から 1 までです（1.5）"},
        {"confidence as text", music("\"confidence\": \"high\""), "\"confidence\" は数です"},
        {"sections not a list", music("\"sections\": {}"), "\"sections\" は"},
        {"section not an object", music("\"sections\": [[0, 1, \"A\"]]"), "\"sections\""},
        {"section without label", music("\"sections\": [{\"start\": 0, \"end\": 1}]"), "\"sections\""},
        {"section label a number", music("\"sections\": [{\"start\": 0, \"end\": 1, \"label\": 1}]"),
         "\"sections\""},
        {"section label too long",
         music("\"sections\": [{\"start\": 0, \"end\": 1, \"label\": \"" + std::string(65, 'A') + "\"}]"),
         "\"sections\""},
        {"section backwards", music("\"sections\": [{\"start\": 2, \"end\": 1, \"label\": \"A\"}]"),
         "\"sections\""},
        {"section empty", music("\"sections\": [{\"start\": 1, \"end\": 1, \"label\": \"A\"}]"),
         "\"sections\""},
        {"sections overlapping",
         music("\"sections\": [{\"start\": 0, \"end\": 2, \"label\": \"A\"}, "
               "{\"start\": 1, \"end\": 3, \"label\": \"B\"}]"),
         "\"sections\""},
        {"section too late", music("\"sections\": [{\"start\": 0, \"end\": 2e6, \"label\": \"A\"}]"),
         "\"sections\""},
        {"markers not a list", music("\"markers\": \"サビ\""), "\"markers\" は"},
        {"marker without time", music("\"markers\": [{\"name\": \"サビ\"}]"), "\"markers\""},
        {"marker time as text", music("\"markers\": [{\"time\": \"1\", \"name\": \"サビ\"}]"), "\"markers\""},
        {"marker name null", music("\"markers\": [{\"time\": 1, \"name\": null}]"), "\"markers\""},
        {"marker name with NUL", music("\"markers\": [{\"time\": 1, \"name\": \"a\\u0000b\"}]"),
         "\"markers\""},
        {"marker name too long",
         music("\"markers\": [{\"time\": 1, \"name\": \"" + std::string(1001, 'x') + "\"}]"), "\"markers\""},
        {"marker too far", music("\"markers\": [{\"time\": -1e7, \"name\": \"a\"}]"), "\"markers\""},
        {"mod not an object", R"({"format": "kavelin-dance", "version": 1, "mod": 3})", "\"mod\" は"},
        {"mod without hash", R"({"format": "kavelin-dance", "version": 1, "mod": {"bytes": 3}})", "\"mod\""},
        {"mod bytes negative",
         R"({"format": "kavelin-dance", "version": 1, "mod": {"bytes": -3, "fnv1a64": "0123456789abcdef"}})",
         "\"mod\""},
        {"mod hash short",
         R"({"format": "kavelin-dance", "version": 1, "mod": {"bytes": 3, "fnv1a64": "0123"}})", "\"mod\""},
        {"mod hash not hex",
         R"({"format": "kavelin-dance", "version": 1, "mod": {"bytes": 3, "fnv1a64": "0123456789abcdeg"}})",
         "\"mod\""},
    };
    for (const auto& c : cases) {
        Companion out = Full();
        out.unknown = "{\"kept\":1}";
        std::string error;
        EXPECT_FALSE(ReadCompanion(c.bytes, &out, &error)) << c.name;
        // Only a part of each reason is matched, so the cases fix the key or rule the message
        // names, not its full wording.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Comparing written text rather than fields checks every member at once, unknown text
        // included.
        EXPECT_EQ(WriteCompanion(out), WriteCompanion([] {
                      Companion k = Full();
                      k.unknown = "{\"kept\":1}";
                      return k;
                  }()))
            << c.name;
    }
    // One level less than the refused one is read.
    Companion out;
    std::string error;
    // One level below the refused depth is read, which pins the limit from both sides.
    EXPECT_TRUE(ReadCompanion(nested(63), &out, &error)) << error;
}

// Only the last extension of the file name is replaced, whatever its case, as ".MOD" shows. A name
// with no extension, a dot only in a folder, or a name that starts with its only dot gets ".dance"
// appended.
TEST(Companion, PathBesideTheChoreography) {
    const struct {
        const char* mod;
        const char* dance;
    } cases[] = {
        {"demo.mod", "demo.dance"},
        {"songs/demo.mod", "songs/demo.dance"},
        {"/home/user/踊り/最初.MOD", "/home/user/踊り/最初.dance"},
        {"a.b/demo", "a.b/demo.dance"},  // a dot in a folder's name is no extension
        {"demo.v2.mod", "demo.v2.dance"},
        {".mod", ".mod.dance"},  // a hidden file's name
        {"dir/.hidden", "dir/.hidden.dance"},
        {"demo", "demo.dance"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompanionPathFor(c.mod), c.dance) << c.mod;
}

// The float 0.2f is written as "0.2", so bezier handles are printed with the fewest digits that
// read back as the same float.
TEST(Companion, CurvesRoundTripInSlotOrderAndLinearOnesAreNotWritten) {
    Companion c = Full();
    TimingCurve bounce;
    ASSERT_TRUE(MakeBezierCurve(0.2f, 1.6f, 0.4f, 1.0f, &bounce));
    // The curves are not in slot order, and slot 5 is linear.
    c.curves = {{9, bounce}, {3, PresetCurve(CurveKind::EaseInOut)}, {5, TimingCurve{}}};
    const std::string text = WriteCompanion(c);
    // The writer keeps the struct's order (9, then 3) and leaves out the linear slot 5.
    EXPECT_NE(text.find("  \"curves\": [\n"
                        "    {\n"
                        "      \"slot\": 9,\n"
                        "      \"curve\": \"bezier:0.2,1.6,0.4,1\"\n"
                        "    },\n"
                        "    {\n"
                        "      \"slot\": 3,\n"
                        "      \"curve\": \"in-out\"\n"
                        "    }\n"
                        "  ]\n"),
              std::string::npos)
        << text;
    Companion back;
    std::string error;
    ASSERT_TRUE(ReadCompanion(text, &back, &error)) << error;
    EXPECT_TRUE(back.leftOut.empty());
    // Reading sorts the entries by slot, giving 3 before 9.
    const std::vector<CompanionCurve> want = {{3, PresetCurve(CurveKind::EaseInOut)}, {9, bounce}};
    EXPECT_EQ(back.curves, want);
    EXPECT_TRUE(back.unknown.empty()) << "\"curves\" is read, not kept as an unknown key";

    // Into the document's 200 segments and back.
    TimingCurve segments[kCompanionSlots];
    segments[0] = PresetCurve(CurveKind::Hold);
    CurvesFromCompanion(back.curves, segments);
    EXPECT_TRUE(segments[0].IsLinear()) << "a segment not named is linear";
    EXPECT_EQ(segments[9], bounce);
    EXPECT_EQ(CompanionCurvesOf(segments), want);

    // Without curves there is no key at all.
    EXPECT_EQ(WriteCompanion(Full()).find("curves"), std::string::npos);
}

// A bad curve entry leaves the rest of the file readable: the good entries
// are taken, and every one left out is named with its reason.
TEST(Companion, BadCurveEntriesAreLeftOutWithTheirReasons) {
    // Each case is either entries added to a curve list or a replacement for the list. The reason
    // is part of the one message expected in leftOut.
    const struct {
        const char* name;
        std::string curves;
        const char* reason;  // empty: taken
    } cases[] = {
        {"unknown curve", R"([{"slot": 4, "curve": "bounce"}])",
         "スロット 4 のカーブを読み飛ばしました: カーブ「bounce」は分かりません"},
        {"not a number", R"([{"slot": 4, "curve": "bezier:0.1,x,0.5,1"}])", "「x」は数ではありません"},
        {"handle x past 1", R"([{"slot": 4, "curve": "bezier:1.5,0,0.5,1"}])", "x は 0 から 1 までです"},
        {"handle y too far", R"([{"slot": 4, "curve": "bezier:0.5,11,0.5,1"}])", "y が大きすぎます"},
        {"slot 200", R"([{"slot": 200, "curve": "in"}])", "スロット 200 は 0 から 199 までにない"},
        {"slot -1", R"([{"slot": -1, "curve": "in"}])", "スロット -1 は 0 から 199 までにない"},
        {"slot huge", R"([{"slot": 18446744073709551615, "curve": "in"}])", "0 から 199 までにない"},
        {"slot fraction", R"([{"slot": 2.5, "curve": "in"}])", "\"slot\" が整数ではない"},
        {"slot as text", R"([{"slot": "2", "curve": "in"}])", "\"slot\" が整数ではない"},
        {"curve a number", R"([{"slot": 4, "curve": 1}])", "スロット 4 のカーブが文字列ではない"},
        {"entry not an object", R"([4])", "\"curves\" の 2 番目は"},
        {"duplicate slot", R"([{"slot": 4, "curve": "out"}, {"slot": 4, "curve": "in"}])",
         "二度書かれている"},
        {"not a list", R"({"4": "in"})", "カーブの並びではない"},
        {"linear entry", R"([{"slot": 4, "curve": "linear"}])", ""},
    };
    for (const auto& c : cases) {
        // The base file has one good curve at slot 1 and an unknown key, so each case also checks
        // that the good parts survive.
        const std::string bytes = R"({"format": "kavelin-dance", "version": 1, "music": {"path": "a.mp3"},
            "curves": [{"slot": 1, "curve": "hold"}], "extra": true})";
        // The case's entries after a good one, in the same array where it is one.
        std::string text = bytes;
        // Array cases are spliced in after the good entry. That is why the lone number 4 is named
        // as the second entry of "curves". A value that is not an array replaces the whole list.
        if (c.curves.front() == '[')
            text.replace(text.find("}]"), 2, "}, " + c.curves.substr(1, c.curves.size() - 2) + "]");
        else
            text.replace(text.find("[{\"slot\": 1"), std::string(R"([{"slot": 1, "curve": "hold"}])").size(),
                         c.curves);
        Companion out;
        std::string error;
        // A bad curve entry never fails the read; the file still opens.
        ASSERT_TRUE(ReadCompanion(text, &out, &error)) << c.name << ": " << error;
        EXPECT_TRUE(out.music) << c.name;
        // The curve list is not kept as unknown text, even when its entries are bad.
        EXPECT_EQ(out.unknown, "{\"extra\":true}") << c.name;
        if (!*c.reason) {
            EXPECT_TRUE(out.leftOut.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(out.leftOut.size(), 1u) << c.name;
        EXPECT_NE(out.leftOut[0].find(c.reason), std::string::npos) << c.name << ": " << out.leftOut[0];
        // When the good entry shares the list with the bad one, it is still taken first.
        if (c.curves.front() == '[') {
            ASSERT_GE(out.curves.size(), 1u) << c.name;
            EXPECT_EQ(out.curves[0], (CompanionCurve{1, PresetCurve(CurveKind::Hold)})) << c.name;
        }
    }
    // The duplicate keeps the first entry.
    Companion dup;
    std::string error;
    ASSERT_TRUE(ReadCompanion(
        R"({"format": "kavelin-dance", "version": 1, "curves": [{"slot": 4, "curve": "out"}, {"slot": 4, "curve": "in"}]})",
        &dup, &error));
    // With slot 4 given twice, the first entry ("out") is kept and the second is reported.
    EXPECT_EQ(dup.curves, (std::vector<CompanionCurve>{{4, PresetCurve(CurveKind::EaseOut)}}));

    // Thousands of bad entries: a bounded list of reasons and a count.
    std::string many = R"({"format": "kavelin-dance", "version": 1, "curves": [)";
    for (int i = 0; i < 5000; ++i) many += std::string(i ? ", " : "") + R"({"slot": 7, "curve": "x"})";
    many += "]}";
    Companion lots;
    ASSERT_TRUE(ReadCompanion(many, &lots, &error)) << error;
    ASSERT_EQ(lots.leftOut.size(), kCompanionMaxLeftOut + 1);
    EXPECT_EQ(lots.leftOut.back(), "ほかに 4980 件のカーブを読み飛ばしました。");
}

// A program whose C library follows a desktop that writes "0,5" (as Qt's
// start-up makes it) writes the same file, and reads it back the same.
TEST(Companion, NumbersAreTheSameInACommaLocale) {
    Companion c = Full();
    c.music->offset = 0.1 + 0.2;
    c.music->fitted = {{0, 8}};
    TimingCurve bounce;
    ASSERT_TRUE(MakeBezierCurve(0.34f, 1.56f, 0.64f, 1.0f, &bounce));
    c.curves = {{3, bounce}, {9, PresetCurve(CurveKind::EaseIn)}};
    c.mod = ModCheckOf("zamoriko");
    // The reference text is written before the locale changes. Its check for the decimal point
    // runs even where no comma locale exists.
    const std::string text = WriteCompanion(c);
    ASSERT_NE(text.find("\"bezier:0.34,1.56,0.64,1\""), std::string::npos) << text;

    // The rest needs a C locale with a decimal comma and is skipped without one. Writing and
    // reading inside the scope must match the text written outside it.
    SKIP_WITHOUT_COMMA_LOCALE();
    CommaLocaleScope comma;
    EXPECT_EQ(WriteCompanion(c), text);
    Companion back;
    std::string error;
    ASSERT_TRUE(ReadCompanion(text, &back, &error)) << error;
    EXPECT_TRUE(back.leftOut.empty());
    EXPECT_EQ(back.curves, c.curves);
    ASSERT_TRUE(back.music);
    EXPECT_EQ(back.music->offset, 0.1 + 0.2);
    EXPECT_EQ(back.music->bpm, 128.5);
    EXPECT_EQ(back.music->firstBeat, 0.12);
    EXPECT_EQ(WriteCompanion(back), text);
}

// The camera track: every field of its keys back as written, in time order,
// with the keys of "camera" this version does not know kept.
TEST(Companion, CameraTrackRoundTrips) {
    Companion c;
    CameraKey a, b, d;
    // The comma operator chains the assignments. Key d keeps every default, and b is the only key
    // with a cut.
    a.time = 4.25, a.eye = {1.5f, 2, -6}, a.target = {0, 1, 0}, a.roll = -12.5f, a.fov = 35;
    a.anchor = CameraAnchor::Smooth;
    ASSERT_TRUE(ParseCurveText("bezier:0.2,1.6,0.4,1", &a.curve, nullptr));
    b.time = 0, b.anchor = CameraAnchor::Figure, b.cut = true;
    d.time = 9;
    c.camera.keys = {a, b, d};
    c.cameraUnknown = R"({"lens":"wide"})";
    const std::string text = WriteCompanion(c);
    // The anchor is written as a lower-case word, and a cut is written under the key "next".
    EXPECT_NE(text.find("\"anchor\": \"smooth\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"next\": \"cut\""), std::string::npos) << text;
    Companion back;
    std::string error;
    ASSERT_TRUE(ReadCompanion(text, &back, &error)) << error;
    EXPECT_TRUE(back.leftOut.empty());
    // Keys come back sorted by time: b at 0, a at 4.25, d at 9.
    EXPECT_EQ(back.camera.keys, (std::vector<CameraKey>{b, a, d}));
    EXPECT_EQ(back.cameraUnknown, c.cameraUnknown);
    EXPECT_EQ(WriteCompanion(back), text);
    // No keys, no "camera".
    EXPECT_EQ(WriteCompanion(Companion{}).find("camera"), std::string::npos);
}

// A camera key that cannot be taken is left out with its reason; the rest
// of the file and the other keys are read.
TEST(Companion, BadCameraKeysAreLeftOutWithTheirReasons) {
    // Every case that refers to a key by place puts this good key first, so the bad key is the
    // second and the reason says so.
    const std::string good = R"({"time": 1, "eye": [0, 5, -10], "target": [0, 1, 0]})";
    const struct {
        const char* name;
        std::string camera;
        const char* reason;  // empty: taken
    } cases[] = {
        {"no time", R"({"keys": [)" + good + R"(, {"eye": [0, 5, -10], "target": [0, 1, 0]}]})", "2 番目"},
        {"eye of two", R"({"keys": [)" + good + R"(, {"time": 2, "eye": [0, 5], "target": [0, 1, 0]}]})",
         "2 番目"},
        {"target far away",
         R"({"keys": [)" + good + R"(, {"time": 2, "eye": [0, 5, 1], "target": [0, 1e9, 0]}]})", "2 番目"},
        {"time beyond",
         R"({"keys": [)" + good + R"(, {"time": 1e7, "eye": [0, 5, 1], "target": [0, 1, 0]}]})", "2 番目"},
        {"fov 0",
         R"({"keys": [)" + good + R"(, {"time": 2, "eye": [0, 5, 1], "target": [0, 1, 0], "fov": 0}]})",
         "2 番目"},
        {"unknown anchor",
         R"({"keys": [)" + good +
             R"(, {"time": 2, "eye": [0, 5, 1], "target": [0, 1, 0], "anchor": "moon"}]})",
         "2 番目"},
        {"unknown curve",
         R"({"keys": [)" + good +
             R"(, {"time": 2, "eye": [0, 5, 1], "target": [0, 1, 0], "next": "bounce"}]})",
         "カーブ「bounce」は分かりません"},
        {"not a list", R"({"keys": {"a": 1}})", "カメラを読み飛ばしました"},
        {"not an object", R"([1, 2])", "カメラを読み飛ばしました"},
        {"every field", R"({"keys": [)" + good + R"(, {"time": 2, "eye": [0, 5, 1], "target": [0, 1, 0],
            "roll": 5, "fov": 20, "anchor": "figure", "next": "out"}]})",
         ""},
    };
    // The file also carries a curve list and an unknown key, to show that a bad camera leaves both
    // read.
    for (const auto& c : cases) {
        const std::string text =
            R"({"format": "kavelin-dance", "version": 1, "curves": [{"slot": 1, "curve": "hold"}],
            "camera": )" +
            c.camera + R"(, "extra": true})";
        Companion out;
        std::string error;
        ASSERT_TRUE(ReadCompanion(text, &out, &error)) << c.name << ": " << error;
        EXPECT_EQ(out.curves.size(), 1u) << c.name;
        EXPECT_EQ(out.unknown, "{\"extra\":true}") << c.name;
        if (!*c.reason) {
            EXPECT_TRUE(out.leftOut.empty()) << c.name;
            // The "every field" case takes both keys with nothing left out.
            EXPECT_EQ(out.camera.keys.size(), 2u) << c.name;
            continue;
        }
        ASSERT_EQ(out.leftOut.size(), 1u) << c.name;
        EXPECT_NE(out.leftOut[0].find(c.reason), std::string::npos) << c.name << ": " << out.leftOut[0];
        // When the case holds the good key, it is the only key kept, with its time of 1. A camera
        // value that is not a key list is dropped whole.
        if (c.camera.find(good) != std::string::npos) {
            ASSERT_EQ(out.camera.keys.size(), 1u) << c.name;
            EXPECT_EQ(out.camera.keys[0].time, 1) << c.name;
        }
    }

    // More keys than a track holds: the first ones, a bounded list of reasons.
    std::string many = R"({"format": "kavelin-dance", "version": 1, "camera": {"keys": [)";
    // Writes 50 more keys than a track holds, with increasing times. The first
    // kCompanionMaxCameraKeys are kept, and the leftOut count line reports the 30 left after the
    // 20 listed reasons.
    for (size_t i = 0; i < kCompanionMaxCameraKeys + 50; ++i)
        many += std::string(i ? ", " : "") + R"({"time": )" + std::to_string(i) +
                R"(, "eye": [0, 5, -10], "target": [0, 1, 0]})";
    many += "]}}";
    Companion lots;
    std::string error;
    ASSERT_TRUE(ReadCompanion(many, &lots, &error)) << error;
    EXPECT_EQ(lots.camera.keys.size(), kCompanionMaxCameraKeys);
    ASSERT_EQ(lots.leftOut.size(), kCompanionMaxLeftOut + 1);
    EXPECT_EQ(lots.leftOut.back(), "ほかに 30 個のカメラキーを読み飛ばしました。");
}

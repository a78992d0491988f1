// Its own program: it replaces the global operator new. A stage file read
// while memory runs out is refused, not half taken.
#include <gtest/gtest.h>

#include <string>

#include "alloc_limit.h"
#include "stage/stage_file.h"

TEST(StageFile, RunningOutOfMemoryIsARefusal) {
    std::string list;
    for (int i = 0; i < 64; ++i)
        list += std::string(i ? "," : "") + "{\"mod\": \"" + std::string(300, 'a') + "\"}";
    const std::string text = "{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [" + list + "]}";
    Stage s;
    std::string error;
    {
        AllocLimit limit(1024);
        EXPECT_FALSE(ReadStage(text, &s, &error));
    }
    EXPECT_NE(error.find("メモリ"), std::string::npos) << error;
    EXPECT_TRUE(s.dancers.empty());
}

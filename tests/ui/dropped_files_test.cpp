// Dropped files as the runtime sends them, piece by piece, through the bridge's parsing
// and put together: in order, one at a time, bounded; anything malformed gives its file up.
#include "ui/dropped_files.h"

#include <gtest/gtest.h>

#include "engine/bridge_protocol.h"

namespace dorvath {
namespace {

struct DropCase {
    const char* what;
    std::vector<const char*> pieces;  // each piece's keys beside "ev" and "frame"
    const char* outcome;  // "name=bytes" for a whole file, "!name" refused, "." a drop's end
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class DroppedFilesTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppedFilesTest, AssembledOrGivenUp) {
    DroppedFiles files(8);
    std::string outcome;
    for (const char* piece : GetParam().pieces) {
        auto e = protocol::ParseEvent(
            protocol::json::parse(std::string(R"({"ev":"file","frame":"main",)") + piece + "}"));
        ASSERT_TRUE(e && e->kind == protocol::PageEvent::Kind::File);
        DroppedFiles::Step s = files.add(e->file);
        if (!s.refused.empty()) outcome += "!" + s.refused.substr(0, s.refused.find(':')) + " ";
        if (s.whole) outcome += s.whole->name + "=" + s.whole->bytes + " ";
        if (s.dropEnds) outcome += ". ";
    }
    EXPECT_EQ(outcome, GetParam().outcome);
    EXPECT_FALSE(files.receiving());
}

#define A0 R"("name":"a","seq":0,"data":"YWI=")"
INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedFilesTest,
    ::testing::Values(
        DropCase{"two",
                 {A0, R"("name":"a","seq":1,"last":true,"rest":1,"data":"Yw==")",
                  R"("name":"b","seq":0,"last":true,"data":"")"},
                 "a=abc b= . "},
        DropCase{"gap", {A0, R"("name":"a","seq":2,"last":true,"data":"Yw==")"}, "!a . "},
        DropCase{"base64",
                 {A0, R"("name":"a","seq":1,"data":"YWJ")",
                  R"("name":"a","seq":2,"last":true,"data":"Yw==")"},
                 "!a . "},
        DropCase{"data", {R"("name":"a","seq":0,"last":true,"data":7)"}, "!a . "},
        DropCase{"noname", {A0, R"("seq":1,"last":true,"data":"Yw==")"}, "!a . "},
        DropCase{"unreadable", {R"("name":"a","seq":-1,"last":true,"data":"")"}, "!a . "},
        DropCase{"restart", {A0, R"("name":"b","seq":0,"last":true,"data":"Yw==")"}, "!a b=c . "},
        DropCase{
            "bound",
            {R"("name":"a","seq":0,"data":"MTIzNDU=")", R"("name":"a","seq":1,"data":"Njc4OQ==")",
             R"("name":"a","seq":2,"last":true,"rest":1,"data":"MA==")",
             R"("name":"b","seq":0,"last":true,"data":"MTIzNDU2Nzg=")"},
            "!a b=12345678 . "}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace dorvath

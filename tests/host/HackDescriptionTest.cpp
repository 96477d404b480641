// XScreenSaver's description of the hack, as built: well-formed XML in the description format's rules, every
// argument it can put on the command line an option the program understands and acts on, a scene menu of
// exactly the generated scenes, a fish menu of every number the program draws, and a slider that rests on
// the value the program takes without it.
#include "config/Configuration.h"
#include "host/CommandLine.h"
#include "host/SaverHost.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Element {
    std::string kind; // command, boolean, number, option
    std::map<std::string, std::string> attributes;
};

std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command, boolean, number and option elements in the order of the file, with their attributes. Plain
// searches rather than std::regex: GCC 12 warns inside <regex> under the sanitizers, and warnings fail the
// build.
std::vector<Element> ReadElements(const char* path)
{
    const std::string text = ReadText(path);
    std::vector<Element> elements;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const std::size_t nameEnd = text.find_first_of(" \t\n/>", at + 1);
        const std::string kind = text.substr(at + 1, nameEnd - at - 1);
        if (kind != "command" && kind != "boolean" && kind != "number" && kind != "option") {
            continue;
        }
        Element found{kind, {}};
        const std::string attributes = text.substr(nameEnd, text.find('>', nameEnd) - nameEnd);
        for (std::size_t eq = attributes.find("=\""); eq != std::string::npos;
             eq = attributes.find("=\"", eq + 1)) {
            const std::size_t nameStart = attributes.find_last_of(" \t\n", eq) + 1;
            const std::size_t valueEnd = attributes.find('"', eq + 2);
            found.attributes[attributes.substr(nameStart, eq - nameStart)] =
                attributes.substr(eq + 2, valueEnd - eq - 2);
            eq = valueEnd;
        }
        elements.push_back(found);
    }
    return elements;
}

SaverCommandLine Parse(const std::string& arguments)
{
    return ParseSaverCommandLine("aquarium --root " + arguments, nullptr);
}

TEST(HackDescriptionTest, EveryArgumentIsAnOptionTheProgramActsOn)
{
    const std::vector<Element> elements = ReadElements(AQ_HACK_DESCRIPTION);
    ASSERT_FALSE(elements.empty()) << AQ_HACK_DESCRIPTION;
    Configuration shipped;
    shipped.LoadConfigFile(AQ_CONTENT_DIR "/config.cfg");
    ASSERT_FALSE(shipped.sceneList.empty());

    std::set<std::string> scenes;
    std::set<int> fishCounts;
    std::set<int> bubbleModes;
    std::set<std::string> numbers;
    for (const Element& e : elements) {
        const auto& a = e.attributes;
        SCOPED_TRACE(e.kind + " " + (a.contains("id") ? a.at("id") : ""));
        if (e.kind == "command") {
            const SaverCommandLine parsed = ParseSaverCommandLine("aquarium " + a.at("arg"), "0x10");
            EXPECT_EQ(parsed.mode, SaverMode::FullScreen);
            EXPECT_EQ(parsed.rootWindow, 0x10u) << "it draws into the daemon's window";
        } else if (e.kind == "boolean") {
            ASSERT_EQ(a.at("arg-set"), "--fps");
            EXPECT_TRUE(Parse(a.at("arg-set")).showFrameRate);
        } else if (e.kind == "number") {
            const std::string& arg = a.at("arg");
            ASSERT_EQ(arg.substr(arg.size() - 2), " %");
            numbers.insert(arg);
            for (const char* end : {"low", "high", "default"}) {
                const std::string value = a.at(end);
                const SaverCommandLine parsed = Parse(arg.substr(0, arg.size() - 1) + value);
                EXPECT_TRUE(parsed.ignored.empty()) << arg << " " << value;
                ASSERT_EQ(arg, "--max-fps %");
                EXPECT_EQ(parsed.maxFramesPerSecond, std::stoi(value));
            }
            // At its default a slider adds nothing, so the default must be what the program does anyway.
            EXPECT_EQ(std::stoi(a.at("default")), kDefaultFrameRateCap);
        } else if (a.contains("arg-set")) {
            const SaverCommandLine parsed = Parse(a.at("arg-set"));
            EXPECT_TRUE(parsed.ignored.empty()) << a.at("arg-set");
            if (a.at("arg-set").starts_with("--scene ")) {
                EXPECT_GE(shipped.FindScene(parsed.run.scene), 0) << parsed.run.scene;
                scenes.insert(parsed.run.scene);
            } else if (a.at("arg-set").starts_with("--fish ")) {
                ASSERT_TRUE(parsed.run.fishCount.has_value()) << a.at("arg-set");
                fishCounts.insert(*parsed.run.fishCount);
            } else {
                ASSERT_TRUE(parsed.run.bubbleMode.has_value()) << a.at("arg-set");
                bubbleModes.insert(*parsed.run.bubbleMode);
            }
        }
    }
    std::set<std::string> generated;
    for (const SceneEntry& scene : shipped.sceneList) {
        generated.insert(scene.name);
    }
    EXPECT_EQ(scenes, generated);
    // Every number of fish the program draws, 0 to the table's ten.
    std::set<int> everyCount;
    for (int n = 0; n <= Configuration::kFishTable; ++n) {
        everyCount.insert(n);
    }
    EXPECT_EQ(fishCounts, everyCount);
    EXPECT_EQ(bubbleModes, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(numbers, (std::set<std::string>{"--max-fps %"}));
}

// The rules of XScreenSaver's description format that xscreensaver-settings relies on: the file is found by
// the program's name; a menu has one default entry that adds nothing and entries that all give the same
// option; a slider's values are whole numbers and its default lies in its range.
TEST(HackDescriptionTest, FollowsTheDescriptionFormatsRules)
{
    const std::string text = ReadText(AQ_HACK_DESCRIPTION);
    EXPECT_NE(text.find("<screensaver name=\"aquarium\" _label=\"Aquarium\""), std::string::npos);

    int menus = 0;
    for (std::size_t at = text.find("<select"); at != std::string::npos; at = text.find("<select", at)) {
        ++menus;
        const std::size_t end = text.find("</select>", at);
        ASSERT_NE(end, std::string::npos);
        const std::string body = text.substr(at, end - at);
        at = end;
        int defaults = 0;
        std::set<std::string> switches;
        for (std::size_t o = body.find("<option"); o != std::string::npos; o = body.find("<option", o + 1)) {
            const std::string attributes = body.substr(o, body.find("/>", o) - o);
            SCOPED_TRACE(attributes);
            EXPECT_NE(attributes.find("_label=\""), std::string::npos);
            const std::size_t set = attributes.find("arg-set=\"");
            if (set == std::string::npos) {
                ++defaults;
                continue;
            }
            const std::size_t value = set + 9;
            const std::string arg = attributes.substr(value, attributes.find('"', value) - value);
            const std::size_t space = arg.find(' ');
            EXPECT_TRUE(space != std::string::npos && space + 1 < arg.size()) << "an option names its value";
            switches.insert(arg.substr(0, space));
        }
        EXPECT_EQ(defaults, 1) << body;
        EXPECT_EQ(switches.size(), 1u) << body;
    }
    EXPECT_EQ(menus, 3);

    for (const Element& e : ReadElements(AQ_HACK_DESCRIPTION)) {
        if (e.kind != "number") {
            continue;
        }
        const auto& a = e.attributes;
        SCOPED_TRACE(a.at("id"));
        EXPECT_EQ(a.at("type"), "slider");
        EXPECT_TRUE(a.contains("_low-label") && a.contains("_high-label"));
        for (const char* end : {"low", "high", "default"}) {
            const std::string& number = a.at(end);
            EXPECT_TRUE(!number.empty() && std::all_of(number.begin(), number.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; }))
                << end << " is not a whole number";
        }
        EXPECT_LE(std::stoi(a.at("low")), std::stoi(a.at("default")));
        EXPECT_LE(std::stoi(a.at("default")), std::stoi(a.at("high")));
    }
}

TEST(HackDescriptionTest, IsWellFormedXml)
{
    if (std::system("command -v xmllint > /dev/null") != 0) {
        AQ_SKIP_WITHOUT("needs xmllint (scripts/setup.sh installs it)");
    }
    EXPECT_EQ(std::system("xmllint --noout \"" AQ_HACK_DESCRIPTION "\""), 0);
}

} // namespace

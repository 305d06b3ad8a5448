/*
 * Checks how MarkedText fills the numbered placeholders of its pattern, with and without a
 * translation function, and how an error caught as TextError hands such a text on. The composing
 * cases run as one parameterized test over a table. The error tests go through the real parsing,
 * framing and tracing functions and compare pattern and arguments apart from the composed what(),
 * so a caller can still translate an error after catching it.
 */
#include "link/text.h"

#include <gtest/gtest.h>

#include <string>

#include "link/errors.h"
#include "link/frame.h"
#include "link/numtext.h"
#include "link/trace.h"

namespace deln {
namespace {

struct ComposeCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    MarkedText text;
    std::string composed;
};

class TextCompose : public testing::TestWithParam<ComposeCase> {};

TEST_P(TextCompose, Fills) {
    EXPECT_EQ(GetParam().text.Compose(), GetParam().composed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCompose,
    testing::Values(
        ComposeCase{"NoArguments", {"Приборы не найдены", {}}, "Приборы не найдены"},
        ComposeCase{"InOrder", {"№%1 версия %2.%3", {"1207", "3", "4"}}, "№1207 версия 3.4"},
        ComposeCase{"OutOfOrder", {"%2 из %1", {"5", "2"}}, "2 из 5"},
        ComposeCase{"Repeated", {"%1-%1", {"7"}}, "7-7"},
        // An argument's own placeholder is not filled again.
        ComposeCase{"ArgumentHoldsPlaceholder", {"\"%1\" и %2", {"%2", "x"}}, "\"%2\" и x"},
        ComposeCase{"ArgumentHoldsItsOwnPlaceholder", {"файл %1", {"%1"}}, "файл %1"},
        // A placeholder without its argument stays as it is.
        ComposeCase{"MissingArgument", {"%1 байт, не более %2", {"300"}}, "300 байт, не более %2"},
        ComposeCase{"NoPlaceholderDigit", {"100% и %", {"x"}}, "100% и %"},
        ComposeCase{"MarkedArgumentInSource",
                    {"%1: данные ещё не считаны", {TextArg::Marked("Конфигурация не сохранена")}},
                    "Конфигурация не сохранена: данные ещё не считаны"}),
    [](const testing::TestParamInfo<ComposeCase>& info) { return info.param.name; });

// Translated: the pattern and the marked arguments go through the translation, plain values
// stay as they are, and an argument's "%1" is not filled again.
TEST(TextCompose, Translated) {
    // Anything but the two known strings comes back with a leading "?", so a plain value sent
    // through the translation by mistake would show in the result.
    const auto translate = [](std::string_view s) -> std::string {
        if (s == "%1: не считано, %2") {
            return "%2, not read: %1";
        }
        if (s == "Сохранение") {
            return "Saving";
        }
        return "?" + std::string(s);
    };
    // The translated pattern swaps the order: %2 takes the plain value and %1 the translated
    // "Saving". The plain value holds both a placeholder and a translatable word, so it would
    // change if it were filled again or translated.
    const MarkedText text{"%1: не считано, %2", {TextArg::Marked("Сохранение"), "%1 Сохранение"}};
    EXPECT_EQ(text.Compose(translate), "%1 Сохранение, not read: Saving");
    EXPECT_EQ(text.Compose(), "Сохранение: не считано, %1 Сохранение");
}

// An error of plain code carries its text; what() is the Russian source form.
TEST(TextError, CarriesText) {
    const ConversionError e(MarkedText{kNotNumberText, {"1,2,3"}});
    EXPECT_STREQ(e.what(), "\"1,2,3\" не является числом");
    EXPECT_EQ(e.text().pattern, kNotNumberText);
    ASSERT_EQ(e.text().args.size(), 1U);
    EXPECT_EQ(e.text().args[0].value, "1,2,3");
    EXPECT_FALSE(e.text().args[0].marked);

    // An error built from a ready string has no pattern to translate: what() gives the string and
    // text() stays empty.
    const FrameError shown(std::string("Request not sent"));
    EXPECT_STREQ(shown.what(), "Request not sent");
    EXPECT_TRUE(shown.text().empty());
}

// The errors of link/ carry their pattern and the input, not a composed text.
TEST(TextError, LinkErrorsCarryPatternAndArguments) {
    // Returns a copy of the text, since the exception is gone once the handler ends.
    const auto caught = [](auto&& throwing) -> MarkedText {
        try {
            throwing();
        } catch (const TextError& e) {
            EXPECT_EQ(e.what(), e.text().Compose());
            return e.text();
        }
        ADD_FAILURE() << "nothing thrown";
        return {};
    };
    EXPECT_EQ(caught([] { TextToWhole("1x"); }), (MarkedText{kNotWholeText, {"1x"}}));
    EXPECT_EQ(caught([] { TextToDecimal("1.5", ","); }), (MarkedText{kNotNumberText, {"1.5"}}));
    EXPECT_EQ(caught([] { DeviceNumberFromText("256"); }),
              (MarkedText{kNotDeviceNumberText, {"256"}}));
    // One byte over the limit, so the expected arguments are the actual length and then the limit.
    const std::vector<std::uint8_t> payload(static_cast<std::size_t>(kMaxPayload) + 1);
    EXPECT_EQ(caught([&] { BuildFrame(1, Command::Write, 9, payload); }),
              (MarkedText{kPayloadTooLongText,
                          {std::to_string(kMaxPayload + 1), std::to_string(kMaxPayload)}}));
    const MarkedText trace = caught([] { TraceFile("/nonexistent-folder/trace.txt"); });
    EXPECT_EQ(trace.pattern, kTraceUnwritableText);
    ASSERT_EQ(trace.args.size(), 2U);
    EXPECT_EQ(trace.args[0].value, "/nonexistent-folder/trace.txt");
    EXPECT_FALSE(trace.args[1].value.empty());
}

}  // namespace
}  // namespace deln

/*
 * Checks how a meter's record is turned into a JSON configuration file and back: the saved text,
 * the cells and changes a load yields, the differences a comparison lists, and the messages for
 * files or places that cannot be used. The tests share the example meter, a fixed read time and
 * the example file on disk. Most inputs are made by parsing that file, changing one dotted path
 * and writing it again. The round trip goes furthest: it passes the loaded cells to the parameter
 * write and compares the captured requests with the encoded values of the first meter.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "link/decode.h"
#include "link/registers.h"
#include "params/param_write.h"
#include "tests/support/example_meter.h"
#include "tests/support/times.h"

namespace deln {
namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A fixed offset of 3 * 3600 seconds instead of the local zone, so that the saved text ends in
// +03:00 on whatever machine the tests run.
QDateTime WorkedReadTime() {
    return {QDate(2024, 12, 31), QTime(23, 59, 58), QTimeZone(3 * 3600)};
}

// The path comes from the build as a macro. A file that does not open is reported with ADD_FAILURE
// because gtest's ASSERT macros return void and cannot stand in a function with a result; the
// caller goes on with empty bytes and fails in its own checks too.
QByteArray ExampleFile() {
    QFile file(QStringLiteral(DELN_EXAMPLE_CONFIGURATION));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << DELN_EXAMPLE_CONFIGURATION;
        return {};
    }
    return file.readAll();
}

QByteArray SaveWorked() {
    return SaveConfiguration(test::ExampleMeter(), WorkedReadTime());
}

// The document as an object, to be changed and written again.
QJsonObject Parsed(const QByteArray& bytes) {
    // Bytes that do not parse give a null document and so an empty object; the caller then sees
    // undefined values, not an error.
    return QJsonDocument::fromJson(bytes).object();
}

// QJsonObject keeps its keys sorted, so the text made here need not have the key order of the
// bytes it was parsed from. Tests that compare exact text use the saver's own output instead.
QByteArray Written(const QJsonObject& root) {
    return QJsonDocument(root).toJson();
}

// Sets (or with an undefined value removes) the value at a dotted path.
void SetAt(QJsonObject& root, const QString& path, const QJsonValue& value) {
    const QStringList keys = path.split('.');
    // A std::function and not an auto lambda, because the lambda calls itself by name.
    std::function<void(QJsonObject&, int)> set = [&](QJsonObject& o, int i) {
        if (i == keys.size() - 1) {
            if (value.isUndefined()) {
                o.remove(keys[i]);
            } else {
                o.insert(keys[i], value);
            }
            return;
        }
        // value() hands out a copy, so each level changes its copy and puts it back on the way
        // out; without the insert below, the change would be lost. For parameters.density.value
        // the new density object goes into parameters, and that into the root. A missing key, or
        // one that holds no object, starts as an empty object, so the path is created as needed.
        QJsonObject inner = o.value(keys[i]).toObject();
        set(inner, i + 1);
        o.insert(keys[i], inner);
    };
    set(root, 0);
}

// A missing key, or a step into something that is not an object, gives an undefined value rather
// than an error. A mistyped path therefore shows up as a failed comparison in the caller.
QJsonValue At(const QJsonObject& root, const QString& path) {
    QJsonValue v = root;
    for (const QString& key : path.split('.')) {
        v = v.toObject().value(key);
    }
    return v;
}

TEST(SaveConfiguration, WritesTheExampleFileForTheWorkedMeter) {
    const QByteArray saved = SaveWorked();
    // Byte for byte, so key order, indentation and the final newline count as well. Both sides are
    // converted to std::string so that gtest can print a readable difference.
    EXPECT_EQ(saved.toStdString(), ExampleFile().toStdString());
}

TEST(SaveConfiguration, HoldsTheFormatTheIdentityAndTheReadTime) {
    const QJsonObject root = Parsed(SaveWorked());
    EXPECT_EQ(root.value("format").toString(), "deln-setup-configuration");
    EXPECT_EQ(root.value("formatVersion"), QJsonValue(1));
    EXPECT_EQ(At(root, "meter.serialNumber"), QJsonValue(1234));
    EXPECT_EQ(At(root, "meter.version"), QJsonValue("2.5"));
    EXPECT_EQ(At(root, "meter.readAt"), QJsonValue("2024-12-31T23:59:58+03:00"));
    // Human-readable: one value a line, indented.
    EXPECT_TRUE(SaveWorked().contains("\n    \"formatVersion\": 1,\n"));
}

// Awkward floats in any section are written as their shortest decimal and read back as the
// same float; a float that is no number is written as null.
struct SavedFloat {
    // The dotted path of the number in the saved file. It has to name the same value that the
    // setter changes, since the test writes through one and reads through the other.
    const char* path;
    std::function<void(DeviceData&, float)> set;
    float value;
    const char* json;  // the number as the file holds it
};

TEST(SaveConfiguration, FloatsAreTheShortestDecimalThatReadsBack) {
    const auto coefA = [](DeviceData& d, float v) { d.coefficients[0] = v; };
    const auto density = [](DeviceData& d, float v) { d.density = v; };
    const auto pressure = [](DeviceData& d, float v) { d.pressure = v; };
    const auto air = [](DeviceData& d, float v) { d.composition[0] = v; };
    // The text may differ from the float's exact value as long as it rounds back to it: floats
    // near 123456792 lie 8 apart, so 123456790 is closest to that one and is enough. Negative,
    // denormal and extreme values stand next to the plain ones because each takes another form in
    // the text.
    const SavedFloat cases[] = {
        {"parameters.coefficientA.value", coefA, 0.1f, "0.1"},
        {"parameters.coefficientA.value", coefA, 1.2f, "1.2"},
        {"parameters.coefficientA.value", coefA, 98.2f, "98.2"},
        {"parameters.coefficientA.value", coefA, 1e-7f, "1e-07"},
        {"parameters.density.value", density, 123456792.0f, "123456790"},
        {"parameters.density.value", density, kFloatMax, "3.4028235e+38"},
        {"readOnly.pressure.value", pressure, -1.5e-7f, "-1.5e-07"},
        {"readOnly.pressure.value", pressure, kNaN, "null"},
        {"composition.air.value", air, std::numeric_limits<float>::denorm_min(), "1e-45"},
        {"composition.air.value", air, std::numeric_limits<float>::infinity(), "null"},
    };
    for (const SavedFloat& c : cases) {
        DeviceData d;  // every other value 0, so the number stands once in the text
        c.set(d, c.value);
        const QByteArray saved = SaveConfiguration(d, WorkedReadTime());
        const QJsonValue v = At(Parsed(saved), c.path);
        if (std::isfinite(c.value)) {
            // JSON numbers are read as doubles, so the value is narrowed before the comparison:
            // 0.1 as a double is not equal to 0.1f, but its cast to float is.
            EXPECT_EQ(static_cast<float>(v.toDouble()), c.value) << c.path << " " << c.json;
        } else {
            EXPECT_TRUE(v.isNull()) << c.path;
        }
        // The newline directly after the number pins its end, so that a search for 1.2 cannot
        // match 1.25. It also requires value to be the last key of its object, since a comma would
        // break the match.
        EXPECT_EQ(saved.count(QByteArray("\"value\": ") + c.json + "\n"), 1)
            << c.path << " " << c.json << "\n"
            << saved.toStdString();
    }
}

TEST(LoadConfiguration, TheExampleFileFillsTheWrittenRowsInTheGivenSeparator) {
    // Row number and cell text for the eight rows the parameter write takes, in ascending order;
    // row 11 is not among them. The separator shows in the fractions only, and whole numbers such
    // as 7200 are written without grouping.
    const std::vector<ParamCellText> comma = {{5, "200"},     {6, "1,05"}, {7, "0,1"},
                                              {8, "1,2"},     {9, "98,2"}, {10, "7200"},
                                              {12, "0,7168"}, {13, "0,3"}};
    EXPECT_EQ(LoadConfiguration(ExampleFile(), "example.json", test::ExampleMeter(), ",").cells,
              comma);
    const LoadedConfiguration point =
        LoadConfiguration(ExampleFile(), "example.json", test::ExampleMeter(), ".");
    // Has to stop the test on failure, since the next line indexes the third cell.
    ASSERT_EQ(point.cells.size(), comma.size());
    EXPECT_EQ(point.cells[2], (ParamCellText{7, "0.1"}));
    // The file was saved from an equal meter, so cells are given for all written rows although
    // none of them changes.
    EXPECT_TRUE(point.changes.empty());
}

// Record -> file -> cells -> what Ctrl+F1 sends: the very values the first meter holds, in the
// register encodings, whatever the decimal separator.
struct RoundTripCase {
    // Becomes part of the gtest test name, so letters and digits only, and unique within the
    // table.
    const char* name;
    std::function<void(DeviceData&)> edit;
};

class RoundTrip : public testing::TestWithParam<std::tuple<RoundTripCase, const char*>> {};

// Saves one meter, loads the file on another, puts the loaded texts into a grid of cells and runs
// the real parameter write over it with a recording send. The values thus pass through the decimal
// text twice, in the file and in the cell, and any loss of precision shows in the encoded
// requests.
TEST_P(RoundTrip, TheWriteSendsTheFirstMetersValues) {
    const auto& [c, separator] = GetParam();
    DeviceData meterA = test::ExampleMeter();
    c.edit(meterA);
    const QByteArray file = SaveConfiguration(meterA, WorkedReadTime());

    // Loaded on a meter that holds other values.
    DeviceData meterB;
    meterB.pipeDiameter = 80;
    const LoadedConfiguration loaded = LoadConfiguration(file, "a.json", meterB, separator);
    ParamCells cells;
    // Rows that the load does not fill keep the marker for a value not read, so the write cannot
    // pick up a leftover text. at() below throws on a row outside the grid, which fails the test.
    cells.fill(kNotRead);
    for (const ParamCellText& cell : loaded.cells) {
        cells.at(static_cast<std::size_t>(cell.row)) = cell.text;
    }

    std::vector<WriteRequest> sent;
    std::vector<std::string> shown;
    ParameterWriteIo io;
    // The callbacks stand in for the window and the link: cells come from the array, the clock is
    // a fixed time, and requests and messages are collected in the two vectors, which must outlive
    // the run.
    io.cell = [&](int row) { return cells.at(static_cast<std::size_t>(row)); };
    io.localTime = [] { return test::March2004(); };
    io.send = [&](const WriteRequest& r) { sent.push_back(r); };
    io.show = [&](const std::string& text) { shown.push_back(text); };
    RunParameterWrite(io, separator);

    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(shown.empty()) << shown.front();
    std::vector<WriteRequest> expected;
    // The order matters: these are the registers in the sequence in which the write sends them,
    // and the vectors are compared element by element. Each number must be a known register,
    // because the lookup is dereferenced unchecked.
    for (const std::uint8_t reg : {9, 17, 53, 50, 21, 20}) {
        expected.push_back({reg, EncodeValue(*FindRegister(reg), meterA)});
    }
    // Six values and two more requests make eight. This must be an ASSERT, as the range of six
    // taken below would run past the end of a shorter vector.
    ASSERT_EQ(sent.size(), expected.size() + 2);  // then the clock and the closing request
    EXPECT_EQ(std::vector<WriteRequest>(sent.begin(), sent.begin() + 6), expected);
}

// Each edit starts from the example meter, so values it does not touch keep their worked numbers.
// The cases sit on the edges of what the load accepts: 1 and 65535 for the diameter, the lowest
// 32-bit number for the start of the day, and 10 and 5 as inclusive upper limits for the two speed
// values.
const RoundTripCase kRoundTripCases[] = {
    {"WorkedMeter", [](DeviceData&) {}},
    {"WidestWholeNumbers",
     [](DeviceData& d) {
         d.pipeDiameter = 65535;
         d.dayStart = std::numeric_limits<std::int32_t>::min();
     }},
    {"SmallestWholeNumbers",
     [](DeviceData& d) {
         d.pipeDiameter = 1;
         d.dayStart = -1;
     }},
    {"TinyAndHugeFloats",
     [](DeviceData& d) {
         d.coefficients = {std::numeric_limits<float>::denorm_min(), kFloatMax, 1e-7f};
         d.density = 1.5e-38f;
         d.lowerSpeedLimit = 1e-7f;
         d.speedCoefficient = 1e-5f;
     }},
    {"UpperLimits",
     [](DeviceData& d) {
         d.lowerSpeedLimit = 10.0f;
         d.speedCoefficient = 5.0f;
         d.density = kFloatMax;
     }},
    {"FloatsJustBelowTheLimits",
     [](DeviceData& d) {
         // The largest float below each limit; one digit too few in its text would round it up to
         // the limit itself and send another value.
         d.lowerSpeedLimit = std::nextafter(10.0f, 0.0f);
         d.speedCoefficient = std::nextafter(5.0f, 0.0f);
         // 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already 16777216
         // here. It lies at the point where floats stop telling neighbouring whole numbers apart.
         d.coefficients = {123456792.0f, 0.3f, 16777217.0f};
     }},
};

// Six cases times two separators give twelve tests, with names such as WorkedMeterComma.
INSTANTIATE_TEST_SUITE_P(Meters, RoundTrip,
                         testing::Combine(testing::ValuesIn(kRoundTripCases),
                                          testing::Values(",", ".")),
                         [](const auto& info) {
                             // gtest allows no punctuation in test names, so the separator is
                             // spelled out. It is turned into a std::string first because
                             // comparing two const char* would compare addresses.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::string(std::get<1>(info.param)) == "," ? "Comma"
                                                                                 : "Point");
                         });

// What changes names the written rows only, meter value first; the same meter changes nothing.
TEST(LoadConfiguration, SummaryNamesWhatChangesFromTheMeter) {
    DeviceData meterB = test::ExampleMeter();
    meterB.pipeDiameter = 150;
    meterB.coefficients[1] = 1.25f;
    meterB.dayStart = -3600;
    meterB.pressure = 2.5f;         // read-only: not loaded, not named
    meterB.composition[1] = 90.0f;  // the same
    const LoadedConfiguration loaded = LoadConfiguration(SaveWorked(), "a.json", meterB, ",");
    // A difference holds the file's text before the meter's, while the summary prints them the
    // other way round: 200 and 150 here become 150 → 200, the old value first.
    const std::vector<ConfigDifference> changes = {
        {Grid::Parameters, 5, "Диаметр", "200", "150"},
        {Grid::Parameters, 8, "B", "1,2", "1,25"},
        {Grid::Parameters, 10, "Начало сут", "7200", "-3600"},
    };
    EXPECT_EQ(loaded.changes, changes);
    EXPECT_EQ(ChangeSummary(loaded.changes),
              "Диаметр: 150 → 200\nB: 1,25 → 1,2\nНачало сут: -3600 → 7200");
    // An empty list gives a sentence of its own instead of an empty text.
    EXPECT_EQ(ChangeSummary({}), "Значения в файле совпадают со считанными из прибора");
}

// Files that are taken as they are.
TEST(LoadConfiguration, TakesWhatTheFormatAllows) {
    const QJsonObject example = Parsed(ExampleFile());
    const auto load = [](const QJsonObject& root) {
        return LoadConfiguration(Written(root), "a.json", test::ExampleMeter(), ",");
    };
    QJsonObject root = example;
    // The limit is applied after rounding to float. Floats near 10 lie about 1e-6 apart, so
    // 10.0000001 becomes exactly 10 and passes, while 10.001 in the malformed files stays above 10
    // and is refused.
    SetAt(root, "parameters.lowerSpeedLimit.value", 10.0000001);  // the float 10
    SetAt(root, "comment", "куст 3");                             // unknown keys are ignored
    SetAt(root, "meter", QJsonValue::Undefined);                  // for the record only
    SetAt(root, "readOnly.pressure.value", QJsonValue::Null);     // the meter held no number
    SetAt(root, "composition.air.value", QJsonValue::Null);
    SetAt(root, "parameters.dayStart.value", -2147483648.0);
    const LoadedConfiguration loaded = load(root);
    // The cells are in row order, so the last is row 13 and index 5 is row 10.
    EXPECT_EQ(loaded.cells.back(), (ParamCellText{13, "10"}));
    EXPECT_EQ(loaded.cells[5], (ParamCellText{10, "-2147483648"}));
    // Four of the edits differ from the meter: the lower speed limit, the start of the day, and
    // the two nulls, which count as no number against the meter's numbers. The unknown key and the
    // missing meter section add nothing.
    EXPECT_EQ(CompareConfiguration(Written(root), "a.json", test::ExampleMeter(), ",").size(), 4U);
}

struct Malformed {
    const char* name;
    // A function and not the bytes themselves, so that the file is made while its test runs and
    // not when the table is initialised.
    std::function<QByteArray()> file;
    std::string message;
};

// The example with one value changed (or removed, with an undefined value).
std::function<QByteArray()> Example(const char* path, const QJsonValue& value) {
    // The path is captured as a pointer and must outlive the function, which string literals do. A
    // failure to read the example file is reported inside the test that uses it.
    return [path, value] {
        QJsonObject root = Parsed(ExampleFile());
        SetAt(root, path, value);
        return Written(root);
    };
}

std::function<QByteArray()> Raw(const char* text) {
    return [text] { return QByteArray(text); };
}

// These strings must stay above the table of malformed files: its messages are built from them
// during static initialisation, which within one source file follows the order of definition.
const std::string kF = "Файл конфигурация.json ";
const std::string kIn = "В файле конфигурация.json ";
const std::string kNotConfiguration = kF + "не является файлом конфигурации прибора: ";
const std::string kPositive = "больше 0";

// The key is the full dotted path, and the allowed range is given as text, either as bounds such
// as 1–65535 or in words.
std::string OutOfRange(const std::string& key, const std::string& allowed) {
    return kIn + "значение «" + key + "» вне допустимых пределов: допускается " + allowed;
}
// For numbers that overflow a float or shrink to zero in it: 1e39 is above the largest float, and
// 7e-46 is just under half the smallest one, about 1.4e-45, so it rounds to 0. A value written as
// 0 gets the range message instead, where zero is not allowed.
std::string NotSingle(const std::string& key) {
    return kIn + "значение «" + key + "» не помещается в число одинарной точности";
}
std::string MustBe(const std::string& key, const std::string& what) {
    return kIn + "значение «" + key + "» должно быть " + what;
}
// Names the outermost key that is missing: without the whole density object the message says
// parameters.density, and only when the object is there does it say parameters.density.value.
std::string Missing(const std::string& key) {
    return kIn + "нет значения «" + key + "»";
}

// In the Cyrillic case the x is the 9th character but the 12th byte, which tells the two ways of
// counting apart. For 1e400 the position is 17, the closing brace just after the number. Null is
// refused for density, which would be written to the meter, though read-only and composition
// values accept it.
const Malformed kMalformed[] = {
    // Not JSON: where the parser stopped, the column in characters.
    {"EmptyFile", Raw(""), kF + "не является файлом JSON: ошибка в строке 1, позиции 1"},
    {"MissingValue", Raw("{\n    \"format\": ,\n}"),
     kF + "не является файлом JSON: ошибка в строке 2, позиции 16"},
    {"CyrillicBeforeTheFault", Raw("{\"имя\": x}"),
     kF + "не является файлом JSON: ошибка в строке 1, позиции 9"},
    {"NumberBeyondDouble", Raw("{\"format\": 1e400}"),
     kF + "не является файлом JSON: ошибка в строке 1, позиции 17"},
    // Another format, or a newer version.
    {"Array", Raw("[1, 2]"), kNotConfiguration + "формат не указан"},
    {"NoFormat", Example("format", QJsonValue::Undefined), kNotConfiguration + "формат не указан"},
    {"FormatNotText", Example("format", 1), kNotConfiguration + "формат не указан"},
    {"OtherFormat", Example("format", "ublox-config"), kNotConfiguration + "формат «ublox-config»"},
    {"NoVersion", Example("formatVersion", QJsonValue::Undefined),
     kNotConfiguration + "неверная версия формата"},
    {"VersionAsText", Example("formatVersion", "1"), kNotConfiguration + "неверная версия формата"},
    {"VersionZero", Example("formatVersion", 0), kNotConfiguration + "неверная версия формата"},
    {"VersionFraction", Example("formatVersion", 1.5),
     kNotConfiguration + "неверная версия формата"},
    {"NewerVersion", Example("formatVersion", 2),
     kF + "записан более новой версией программы: версия формата 2, эта программа читает "
          "версию 1"},
    // A section or a value missing.
    {"NoParameters", Example("parameters", QJsonValue::Undefined), Missing("parameters")},
    {"NoReadOnly", Example("readOnly", QJsonValue::Undefined), Missing("readOnly")},
    {"NoComposition", Example("composition", QJsonValue::Undefined), Missing("composition")},
    {"NoDensity", Example("parameters.density", QJsonValue::Undefined),
     Missing("parameters.density")},
    {"NoDensityValue", Example("parameters.density.value", QJsonValue::Undefined),
     Missing("parameters.density.value")},
    {"NoDensityUnit", Example("parameters.density.unit", QJsonValue::Undefined),
     Missing("parameters.density.unit")},
    {"NoMethane", Example("composition.methane", QJsonValue::Undefined),
     Missing("composition.methane")},
    // Of the wrong type.
    {"ParametersAsArray", Example("parameters", QJsonArray{1}), MustBe("parameters", "объектом")},
    {"BareNumber", Example("parameters.density", 0.7), MustBe("parameters.density", "объектом")},
    {"DensityAsText", Example("parameters.density.value", "0,7168"),
     MustBe("parameters.density.value", "числом")},
    {"DensityNull", Example("parameters.density.value", QJsonValue::Null),
     MustBe("parameters.density.value", "числом")},
    {"DiameterFraction", Example("parameters.pipeDiameter.value", 150.5),
     MustBe("parameters.pipeDiameter.value", "целым числом")},
    {"DayStartAsText", Example("parameters.dayStart.value", "7200"),
     MustBe("parameters.dayStart.value", "целым числом")},
    {"DayStartAsBool", Example("parameters.dayStart.value", true),
     MustBe("parameters.dayStart.value", "целым числом")},
    {"PressureAsText", Example("readOnly.pressure.value", "x"),
     MustBe("readOnly.pressure.value", "числом")},
    {"OtherUnit", Example("parameters.density.unit", "g/l"),
     MustBe("parameters.density.unit", "«kg/m³»")},
    {"UnitAsNumber", Example("parameters.pipeDiameter.unit", 1),
     MustBe("parameters.pipeDiameter.unit", "«mm»")},
    {"UnitOfADimensionlessValue", Example("parameters.coefficientA.unit", "1"),
     MustBe("parameters.coefficientA.unit", "«»")},
    // Out of the parameter write's range.
    {"DiameterZero", Example("parameters.pipeDiameter.value", 0),
     OutOfRange("parameters.pipeDiameter.value", "1–65535")},
    {"DiameterNegative", Example("parameters.pipeDiameter.value", -100),
     OutOfRange("parameters.pipeDiameter.value", "1–65535")},
    {"DiameterBeyond16Bits", Example("parameters.pipeDiameter.value", 65536),
     OutOfRange("parameters.pipeDiameter.value", "1–65535")},
    {"DayStartBeyond32Bits", Example("parameters.dayStart.value", 2147483648.0),
     OutOfRange("parameters.dayStart.value", "-2147483648–2147483647")},
    {"CoefficientAZero", Example("parameters.coefficientA.value", 0),
     OutOfRange("parameters.coefficientA.value", kPositive)},
    {"CoefficientNNegative", Example("parameters.coefficientN.value", -1),
     OutOfRange("parameters.coefficientN.value", kPositive)},
    {"CoefficientBBelowTheSmallestFloat", Example("parameters.coefficientB.value", 1e-46),
     NotSingle("parameters.coefficientB.value")},
    {"LowerSpeedLimitAboveTen", Example("parameters.lowerSpeedLimit.value", 10.001),
     OutOfRange("parameters.lowerSpeedLimit.value", "больше 0, не более 10")},
    {"SpeedCoefficientAboveFive", Example("parameters.speedCoefficient.value", 5.01),
     OutOfRange("parameters.speedCoefficient.value", "больше 0, не более 5")},
    {"SpeedCoefficientZero", Example("parameters.speedCoefficient.value", 0),
     OutOfRange("parameters.speedCoefficient.value", "больше 0, не более 5")},
    {"DensityBeyondFloat", Example("parameters.density.value", 1e39),
     NotSingle("parameters.density.value")},
    {"DensityNegative", Example("parameters.density.value", -0.7),
     OutOfRange("parameters.density.value", kPositive)},
    {"ShareBeyondFloat", Example("composition.air.value", -1e39),
     NotSingle("composition.air.value")},
    {"ShareBelowTheSmallestFloat", Example("composition.air.value", 7e-46),
     NotSingle("composition.air.value")},
};

class MalformedFile : public testing::TestWithParam<Malformed> {};

// Loading and comparing both refuse the file with the same message and give nothing back.
TEST_P(MalformedFile, IsRefusedWithItsMessage) {
    const Malformed& c = GetParam();
    // Built once, so that both passes get the same bytes.
    const QByteArray file = c.file();
    for (const bool compare : {false, true}) {
        try {
            if (compare) {
                CompareConfiguration(file, "конфигурация.json", test::ExampleMeter(), ",");
            } else {
                LoadConfiguration(file, "конфигурация.json", test::ExampleMeter(), ",");
            }
            // Reached only when the call threw nothing. An exception of another type is not caught
            // here, and gtest reports it as a failure by itself.
            ADD_FAILURE() << (compare ? "compared " : "loaded ") << file.toStdString();
        } catch (const ConfigError& e) {
            EXPECT_EQ(e.what(), c.message) << (compare ? "compare" : "load");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedFile, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// The other meter's values, read-only and composition rows included, parameter rows first.
TEST(CompareConfiguration, ListsEveryRowThatDiffers) {
    EXPECT_TRUE(CompareConfiguration(ExampleFile(), "a.json", test::ExampleMeter(), ",").empty());

    DeviceData meterB = test::ExampleMeter();
    meterB.thermalResistance = kNaN;
    meterB.pressure = 2.5f;
    meterB.pipeDiameter = 150;
    meterB.coefficients[1] = 1.25f;
    meterB.lowerSpeedLimit = std::nextafter(0.3f, 1.0f);  // the next float: a difference
    meterB.composition[1] = 90.0f;                        // methane, row 2
    meterB.composition[9] = 0.5f;                         // water vapour, row 9
    meterB.composition[kRemainderIndex] = 2.5f;
    // The file's value comes before the meter's. The composition rows do not follow from the array
    // index by one fixed offset: index 1 is row 2, but index 9 is row 9. The remainder's
    // 0,050000012 is the shortest text of the float the example holds, which is a neighbour of
    // 0.05 and not 0.05 itself.
    const std::vector<ConfigDifference> expected = {
        {Grid::Parameters, 1, "Rтепловое", "215,5", "не число"},
        {Grid::Parameters, 4, "Давление", "1,01325", "2,5"},
        {Grid::Parameters, 5, "Диаметр", "200", "150"},
        {Grid::Parameters, 8, "B", "1,2", "1,25"},
        {Grid::Parameters, 13, "Min скорость", "0,3", "0,30000004"},
        {Grid::Composition, 2, "Метан", "92,5", "90"},
        {Grid::Composition, 9, "Пар воды", "0", "0,5"},
        {Grid::Composition, 20, "Остаток", "0,050000012", "2,5"},
    };
    EXPECT_EQ(CompareConfiguration(ExampleFile(), "a.json", meterB, ","), expected);
}

// A value the meter held as no number is saved as null and compares equal to any such value,
// and unequal to a number.
TEST(CompareConfiguration, NoNumberInTheFileMatchesNoNumberInTheMeter) {
    DeviceData meterA = test::ExampleMeter();
    meterA.pressure = kNaN;
    meterA.composition[0] = std::numeric_limits<float>::infinity();
    const QByteArray file = SaveConfiguration(meterA, WorkedReadTime());

    DeviceData meterB = meterA;
    // The sign is lost in the file, where both infinities and NaN are null, so even the opposite
    // infinity has to compare as equal.
    meterB.composition[0] = -std::numeric_limits<float>::infinity();
    EXPECT_TRUE(CompareConfiguration(file, "a.json", meterB, ",").empty());

    meterB.pressure = 1.5f;
    EXPECT_EQ(
        CompareConfiguration(file, "a.json", meterB, ","),
        (std::vector<ConfigDifference>{{Grid::Parameters, 4, "Давление", "не число", "1,5"}}));
}

TEST(ConfigurationFile, WritesWholeAndReadsBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("meter.json");
    WriteConfigurationFile(path, SaveWorked());
    EXPECT_EQ(ReadConfigurationFile(path), SaveWorked());
    // A second save replaces the file.
    WriteConfigurationFile(path, "{}");
    // The new content is much shorter than the first, so a write that did not replace the old
    // bytes would leave a tail behind and fail here.
    EXPECT_EQ(ReadConfigurationFile(path), "{}");
}

// A place that cannot be written or read gets a message naming the path; a failed save leaves
// no file behind.
TEST(ConfigurationFile, UnusablePlacesAreNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString noDir = dir.filePath("missing/meter.json");
    const auto startsWith = [](const std::string& text, const std::string& start) {
        // With 0 as its start position rfind can match only at the beginning. Just the start is
        // compared because the rest of the message is the reason, whose wording is left open.
        return text.rfind(start, 0) == 0;
    };
    try {
        WriteConfigurationFile(noDir, SaveWorked());
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const ConfigError& e) {
        EXPECT_TRUE(
            startsWith(e.what(), "Конфигурация не сохранена в " + noDir.toStdString() + ": "))
            << e.what();
    }
    try {
        WriteConfigurationFile(dir.path(), SaveWorked());  // a folder, not a file
        ADD_FAILURE() << "saved over a folder";
    } catch (const ConfigError& e) {
        EXPECT_TRUE(
            startsWith(e.what(), "Конфигурация не сохранена в " + dir.path().toStdString() + ": "))
            << e.what();
    }
    // Checked after both failed saves, so it also shows that the missing folder was not created on
    // the way.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    try {
        ReadConfigurationFile(noDir);
        ADD_FAILURE() << "read a missing file";
    } catch (const ConfigError& e) {
        EXPECT_TRUE(
            startsWith(e.what(), "Файл " + noDir.toStdString() + " не открывается для чтения: "))
            << e.what();
    }
}

}  // namespace
}  // namespace deln

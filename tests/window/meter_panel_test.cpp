// One meter's panel, for both meters from their layouts: what a decoded reply, a point, an
// identity and a read's progress show, and what clearing puts back.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include "app/widgets/meter_panel.h"
#include "app/widgets/string_grid.h"
#include "service/session/meter_line.h"
#include "service/text/window_texts.h"
#include "support.h"

// Test data columns pass through Qt's metatype system, so addColumn and QFETCH need this pointer
// type declared. A row carries just the address of a layout constant and owns nothing.
Q_DECLARE_METATYPE(const deln::MeterPanelLayout*)

namespace {

// Value-initialises the record first, so the fields the test does not name hold defaults, not
// leftovers. The three set here are the ones the title spells out: 1207, 3, 4 become "№1207 версия
// 3.4".
deln::DeviceData Identity(std::uint16_t serial, std::uint8_t major, std::uint8_t minor) {
    deln::DeviceData record{};
    record.serialNumber = serial;
    record.versionMajor = major;
    record.versionMinor = minor;
    return record;
}

}  // namespace

// Each test builds its own client widget and panel, so no text carries over from one test to the
// next. The client is declared before the panel that is handed its address, and so outlives it.
class MeterPanelTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The expected texts use a decimal comma, as in "0,0". Fixing the default locale keeps
    // whatever is formatted through it independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void panel_data() {
        QTest::addColumn<const deln::MeterPanelLayout*>("layout");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("hoursEdit");
        QTest::addColumn<QString>("speedEdit");
        QTest::addColumn<QString>("statusEdit");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<bool>("editable");
        // The texts are compared exactly, so the double space before "не подключен" and the space
        // after it count. The last column is true here: this meter's grid and clock accept typing.
        QTest::newRow("device") << &deln::kDevicePanel << "GroupBox2"
                                << "Edit23"
                                << "Edit7"
                                << "Edit1"
                                << "Поверяемый прибор :ДЕЛН4.020-Ex №1207 версия 3.4"
                                << "Поверяемый прибор  не подключен " << true;
        // Serial number and version are the same as for the device, so the two titles differ by
        // their prefix alone.
        QTest::newRow("reference") << &deln::kReferencePanel << "GroupBox1"
                                   << "Edit3"
                                   << "Edit10"
                                   << "Edit2"
                                   << "Эталонный прибор :ДЕЛН4.020-Ex №1207 версия 3.4"
                                   << "Эталонный прибор  не подключен " << false;
    }
    // The steps build on each other: cells, edits, progress and title are first given values
    // unlike their cleared state, so that the checks after Clear can tell a real reset from a text
    // that was never changed.
    void panel() {
        QFETCH(const deln::MeterPanelLayout*, layout);
        QFETCH(QString, group);
        QFETCH(QString, hoursEdit);
        QFETCH(QString, speedEdit);
        QFETCH(QString, statusEdit);
        QFETCH(QString, identity);
        QFETCH(QString, cleared);
        QFETCH(bool, editable);
        QWidget client;
        deln::MeterPanel panel(&client, *layout);
        // The line is built with the waiting text, which the status edit must show again after
        // Clear. Once the panel observes it, the line's ShowIdentity and Clear reach the widgets
        // without a further call on the panel.
        deln::MeterLine line(deln::PortRole::Device, deln::text::kWaiting);
        panel.Observe(line);

        // The members are the controls the layout names.
        QCOMPARE(panel.group->objectName(), group);
        QCOMPARE(panel.clock[0]->objectName(), hoursEdit);
        QCOMPARE(panel.speed->objectName(), speedEdit);
        QCOMPARE(panel.status->objectName(), statusEdit);
        QCOMPARE(panel.parameters->isEditable(), editable);
        // One layout flag drives both: an editable grid goes with clock edits that are not
        // read-only, and the other way round.
        QCOMPARE(panel.clock[0]->isReadOnly(), !editable);

        // Decoded texts land in their cells and edits; a flow on a panel without flows is
        // dropped.
        panel.ShowTexts({{deln::Target::ParameterCell, 5, "200"},
                         {deln::Target::CompositionCell, 20, "1,5"},
                         {deln::Target::ClockHours, 0, "7"},
                         {deln::Target::ClockYear, 0, "26"},
                         {deln::Target::FlowRate, 0, "12"}});
        // StringGrid::cell takes the column first, then the row: (1, 5) is the value column of row
        // 5. The item calls further down take the row first.
        QCOMPARE(panel.parameters->cell(1, 5), QStringLiteral("200"));
        QCOMPARE(panel.composition->cell(1, 20), QStringLiteral("1,5"));
        QCOMPARE(panel.clock[0]->text(), QStringLiteral("7"));
        // The clock edits run from hours at 0 to year at 5. ClockYear was sent with number 0, so
        // the edit is picked by the target and not by that number.
        QCOMPARE(panel.clock[5]->text(), QStringLiteral("26"));
        panel.ShowPoint(QStringLiteral("5,07"), QStringLiteral("4,38"));
        QCOMPARE(panel.speed->text(), QStringLiteral("5,07"));
        QCOMPARE(panel.overheat->text(), QStringLiteral("4,38"));
        panel.ShowProgress(6, 12);
        // Progress is shown as a percentage: 6 of 12 gives 50.
        QCOMPARE(panel.progress->value(), 50);

        // The identity follows the record once shown, until the line is cleared.
        QVERIFY(!line.IdentityShown());
        // The record is filled before ShowIdentity, which needs the serial number and version in
        // place to compose the title.
        line.Record() = Identity(1207, 3, 4);
        line.ShowIdentity();
        QVERIFY(line.IdentityShown());
        QCOMPARE(panel.group->title(), identity);
        QCOMPARE(panel.group->accessibleName(), identity);

        // Clear is called on the line, not on the panel, so the checks below also prove that the
        // panel follows the line it observes. Row 0 of each grid must keep its heading while the
        // rows under it go back to their start texts, such as "1,5" to "0%".
        line.Clear();
        QVERIFY(!line.IdentityShown());
        QCOMPARE(panel.group->title(), cleared);
        QCOMPARE(panel.parameters->cell(1, 5), QStringLiteral("Неизвестно"));
        QCOMPARE(panel.parameters->cell(1, 0), QStringLiteral("Значение"));
        QCOMPARE(panel.composition->cell(1, 20), QStringLiteral("0%"));
        QCOMPARE(panel.composition->cell(1, 0), QStringLiteral("Процент"));
        QCOMPARE(panel.clock[5]->text(), QStringLiteral("00"));
        QCOMPARE(panel.speed->text(), QStringLiteral("0,0"));
        QCOMPARE(panel.overheat->text(), QStringLiteral("0,0"));
        QCOMPARE(panel.status->text(), QString::fromUtf8(deln::text::kWaiting));
        QCOMPARE(panel.progress->value(), 0);
    }

    // Each row name of the parameter and composition grids says what the row is, its unit and
    // the range the write checks; on both meters, and after the grids are written again.
    void rowHelp_data() {
        // Chooses the grid: true for the parameters, false for the composition. The row number
        // counts from 1, as row 0 is the heading.
        QTest::addColumn<bool>("parameters");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("help");
        // Adds a row for the parameter grid, with the first column fixed to true; the composition
        // rows below are added directly with false.
        const auto parameter = [](const char* tag, int row, const char* help) {
            QTest::newRow(tag) << true << row << QString::fromUtf8(help);
        };
        parameter("Rтепловое", 1, "Rтепловое — тепловое сопротивление датчика, К/Вт");
        parameter("Tпоправка", 3, "Tпоправка — поправочный коэффициент температуры газа");
        parameter("Давление", 4, "Давление — давление газа, бар");
        parameter("Диаметр", 5, "Диаметр — внутренний диаметр трубопровода, мм, 1–65535");
        parameter("Коеф скорости", 6,
                  "Коеф скорости — коэффициент скорости, множитель к рассчитанной скорости, "
                  "больше 0, не более 5");
        parameter("N", 9, "N — показатель степени N градуировочной характеристики, больше 0");
        parameter("Начало сут", 10, "Начало сут — смещение начала учётных суток, целое число");
        parameter("Уров сброса", 11, "Уров сброса — уровень сброса; прибор его не передаёт");
        parameter("Плотность", 12, "Плотность — плотность газа, кг/м³, больше 0");
        parameter("Min скорость", 13,
                  "Min скорость — нижний предел скорости, м/с, больше 0, не более 10");
        QTest::newRow("Метан") << false << 2
                               << "Метан — доля в составе газа, % по объёму, сумма всех долей "
                                  "не более 100";
        // An abbreviated name is followed by its full form in brackets, so the dash does not
        // always come straight after the row's name.
        QTest::newRow("Угл.газ") << false << 6
                                 << "Угл.газ (углекислый газ) — доля в составе газа, % по "
                                    "объёму, сумма всех долей не более 100";
        QTest::newRow("Остаток") << false << 20
                                 << "Остаток (прочие компоненты) — доля в составе газа, % по "
                                    "объёму, сумма всех долей не более 100";
    }
    void rowHelp() {
        QFETCH(bool, parameters);
        QFETCH(int, row);
        QFETCH(QString, help);
        for (const deln::MeterPanelLayout* layout : {&deln::kDevicePanel, &deln::kReferencePanel}) {
            QWidget client;
            deln::MeterPanel panel(&client, *layout);
            deln::StringGrid* grid = parameters ? panel.parameters : panel.composition;
            // The help is checked after the start texts and again after Clear, since a rewrite
            // that replaced or reset the name cells could lose their tooltips.
            panel.WriteStartTexts();
            QCOMPARE(grid->item(row, 0)->toolTip(), help);
            panel.Clear();
            QCOMPARE(grid->item(row, 0)->toolTip(), help);
            QVERIFY(grid->item(0, 0)->toolTip().isEmpty());  // the heading has none
        }
    }

    // Every row has its help, beginning with the row's own name.
    void everyRowHasHelp() {
        QWidget client;
        deln::MeterPanel panel(&client, deln::kDevicePanel);
        panel.WriteStartTexts();
        for (deln::StringGrid* grid : {panel.parameters, panel.composition}) {
            for (int row = 1; row < grid->rowCount(); ++row) {
                const QString tip = grid->item(row, 0)->toolTip();
                // The added space makes the name match as a whole word: a row named "N" is not
                // satisfied by help that starts with a longer word. The dash is looked for
                // separately because a bracketed full form may stand before it.
                QVERIFY2(tip.startsWith(grid->cell(0, row) + QStringLiteral(" ")), qPrintable(tip));
                QVERIFY2(tip.contains(QStringLiteral(" — ")), qPrintable(tip));
            }
        }
    }

    // Flows go to the edits handed to the panel.
    void flows() {
        QWidget client;
        deln::MeterPanel panel(&client, deln::kDevicePanel);
        QLineEdit rate, daily, monthly;
        // The edits must be handed over before ShowTexts, as a panel without them drops flows.
        // Three different values would reveal two edits swapped.
        panel.SetFlowEdits(&rate, &daily, &monthly);
        panel.ShowTexts({{deln::Target::FlowRate, 0, "1"},
                         {deln::Target::FlowDaily, 0, "2"},
                         {deln::Target::FlowMonthly, 0, "3"}});
        QCOMPARE((QStringList{rate.text(), daily.text(), monthly.text()}),
                 (QStringList{"1", "2", "3"}));
    }
};

// Widgets need a QApplication, which this main creates. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(MeterPanelTest)
#include "meter_panel_test.moc"

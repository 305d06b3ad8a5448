// The main window and the About window as they come up: texts, grids, menu, places, colours,
// fonts, hidden controls, timers, the device-number arrows, and FormCreate.

#include <QAccessible>
#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include "app/dialogs/about_window.h"
#include "app/widgets/com_led.h"
#include "app/widgets/up_down.h"
#include "service/text/window_texts.h"
#include "support.h"

using testing_support::TextOf;
using testing_support::Window;

namespace {

// Indexed by grid row, so entry 0 is the heading and the other 20 are the rows below it. grids()
// compares these with column 0 of StringGrid1 and StringGrid2. A name added here needs the row
// count 21 in grids() raised with it.
const QString kCompositionNames[] = {
    "Название",   "Воздух",   "Метан",    "Пропан",   "Этан",      "Водород",   "Угл.газ",
    "Окись угл.", "Азот",     "Пар воды", "н-Бутана", "н-Пентана", "н-Гексана", "н-Гептана",
    "н-Октана",   "н-Нонана", "н-Декана", "Этилена",  "Пропилена", "Бутены",    "Остаток"};
// Also indexed by grid row, for StringGrid3 and StringGrid4. Other tests rely on positions in this
// order: formCreateRewrites() uses row 5, "Диаметр", and row 13, "Min скорость", and
// latinLettersInNames() reads rows 1 to 3 and 13. Moving a name means changing those numbers too.
const QString kParamNames[] = {
    "Название", "Rтепловое", "Tперепад", "Tпоправка",  "Давление",    "Диаметр",   "Коеф скорости",
    "A",        "B",         "N",        "Начало сут", "Уров сброса", "Плотность", "Min скорость"};

// The six names whose first letter is Latin in the grids.
bool LatinAt(const QString& text, int index) {
    // Latin letters lie below 0x80 and Cyrillic ones from 0x400 up, so the test tells apart
    // letters that look alike on screen: Latin "T" is 0x54, Cyrillic "Т" is 0x422. The index must
    // lie inside the text, because QString::at() does no bounds handling for the caller.
    return text.at(index).unicode() < 0x80;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot named like a test plus "_data" fills a table,
// and the test then runs once per row, with QFETCH reading the columns by name and type. Tests of
// the main window build their own Window, so what one changes does not reach the next. Controls of
// the calibration view exist only after BuildCalibrationWidgets() or an action that triggers it,
// so tests that look such controls up by name call it first.
class StartStateTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test calls this once before the other tests. A QLocale() constructed after it is Russian,
    // with a decimal comma as in the expected " 0,0", whatever the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void texts_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        // Spaces count, since texts() compares exactly: the blank before "0,0", the double space
        // in "Прибор  не подключен " and its trailing one are all part of the expected text.
        const QList<std::pair<const char*, const char*>> rows = {
            {"Edit1", deln::text::kWaitingAtStart},
            {"GroupBox2", "Прибор  не подключен "},
            {"Label2", " "},
            {"GroupBox4", "Время в приборе"},
            {"Label29", "чч : мм : сс"},
            {"Label30", "дд : мм : гг"},
            {"Edit23", "00"},
            {"Edit24", "00"},
            {"Edit25", "00"},
            {"Edit26", "00"},
            {"Edit28", "00"},
            {"Edit29", "00"},
            {"GroupBox8", "Параметры прибора"},
            {"GroupBox3", "Последняя точка"},
            {"Label21", "Скорость"},
            {"Label26", "Перегрев"},
            {"Edit7", " 0,0"},
            {"Edit22", "0"},
            {"Button1", "Button1"},
            {"GroupBox11", "Вызаваемый прибор"},
            {"Edit12", "1"},
            {"CheckBox1", "Цикл"},
            {"GroupBox12", "Текущие расходы"},
            {"Label7", "Обьемный"},
            {"Label8", "Суточный "},
            {"Label9", "Месячный"},
            {"Edit13", " 0,0"},
            {"Edit14", " 0,0"},
            {"Edit15", " 0,0"},
            // hidden ones
            {"Label27", "Значение скорости :"},
            {"Label28", "Значение перегрева :"},
            {"GroupBox7", "Состав газа"},
            {"Edit2", deln::text::kWaiting},
            {"GroupBox1", "Эталонный прибор  не подключен "},
            {"Label1", " "},
            {"GroupBox5", "Время в приборе"},
            {"Label3", "чч : мм : сс"},
            {"Label4", "дд : мм : гг"},
            {"Edit3", "00"},
            {"Edit4", "00"},
            {"Edit5", "00"},
            {"Edit8", "00"},
            {"Edit6", "00"},
            {"Edit9", "00"},
            {"GroupBox6", "Состав газа"},
            {"GroupBox9", "Параметры прибора"},
            {"GroupBox10", "Последняя точка"},
            {"Label5", "Скорость"},
            {"Label6", "Перегрев"},
            {"Edit10", " 0,0"},
            {"Edit11", "0"},
        };
        // The control name doubles as the row's tag, so a failure report names the control. Names
        // are plain ASCII and go through fromLatin1(); the Russian texts need fromUtf8().
        for (const auto& [name, text] : rows) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text);
        }
    }
    void texts() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        Window w;
        w.form->BuildCalibrationWidgets();  // built on first need
        QCOMPARE(TextOf(*w.form, control), text);
    }

    void windowTitle() {
        Window w;
        QCOMPARE(w.form->windowTitle(), QStringLiteral("   Настройка параметров  ДЕЛН 4020 Ex"));
        QCOMPARE(w.form->objectName(), QStringLiteral("Form1"));
    }

    // The four grids: shape, the 140 start cells, which cells take typing, colours.
    void grids_data() {
        // Two independent flags describe the four grids: "composition" picks the 21 substance rows
        // over the 14 parameter rows, "editable" tells the grids that take typing from the ones
        // that only show. With two written columns each, that makes 2 × 21 × 2 + 2 × 14 × 2 = 140
        // start cells.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("composition");
        QTest::addColumn<bool>("editable");
        QTest::newRow("StringGrid1") << "StringGrid1" << true << true;
        QTest::newRow("StringGrid2") << "StringGrid2" << true << false;
        QTest::newRow("StringGrid3") << "StringGrid3" << false << true;
        QTest::newRow("StringGrid4") << "StringGrid4" << false << false;
    }
    void grids() {
        QFETCH(QString, grid);
        QFETCH(bool, composition);
        QFETCH(bool, editable);
        Window w;
        auto* g = w.form->findChild<deln::StringGrid*>(grid);
        QVERIFY(g != nullptr);
        // The row count is checked before the loop because a failed QCOMPARE leaves the function.
        // The loop index therefore cannot run past the end of the name arrays.
        QCOMPARE(g->rowCount(), composition ? 21 : 14);
        QCOMPARE(g->columnCount(), 5);
        for (int row = 0; row < g->rowCount(); ++row) {
            const QString name = composition ? kCompositionNames[row] : kParamNames[row];
            // Row 0 carries the column heading, the rows below it the start value. In a
            // composition grid row 0 expects "Процент" and row 1 "0%"; in a parameter grid they
            // are "Значение" and "Неизвестно".
            const QString value = row == 0 ? (composition ? "Процент" : "Значение")
                                           : (composition ? "0%" : "Неизвестно");
            QCOMPARE(g->cell(0, row), name);
            QCOMPARE(g->cell(1, row), value);
            for (int col = 0; col < 5; ++col) {
                // Mind the argument order: cell() takes the column first, item() takes the row
                // first. Every cell must have an item, the empty columns 2 to 4 included, or this
                // would dereference null.
                const bool cellEditable = g->item(row, col)->flags() & Qt::ItemIsEditable;
                // Row 0 and column 0 are fixed even in an editable grid. StringGrid1 thus has 20 ×
                // 4 = 80 cells that take typing and StringGrid3 has 13 × 4 = 52; in the other two
                // grids the expected value is false throughout.
                QCOMPARE(cellEditable, editable && row > 0 && col > 0);
            }
        }
        QCOMPARE(g->cell(2, 1), QString());  // only columns 0 and 1 are written
        QVERIFY(g->horizontalHeader()->isHidden());
        QVERIFY(g->verticalHeader()->isHidden());
        QCOMPARE(g->rowHeight(3), 20);
        QCOMPARE(g->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const QColor base = g->palette().color(QPalette::Base);
        // Two booleans are compared, so the check works both ways: a grid that only shows must
        // have this grey, and an editable one must not.
        QCOMPARE(base == QColor(0xE5, 0xE5, 0xE5), !editable);
        // Fixed cells in the heading colour, value cells not.
        QCOMPARE(g->item(0, 1)->background().color(), g->palette().color(QPalette::Button));
        QCOMPARE(g->item(4, 0)->background().color(), g->palette().color(QPalette::Button));
        // No brush of its own means that the cell is painted with the grid's Base colour, the one
        // compared above. A brush set here would hide the difference between editable and
        // show-only grids.
        QCOMPARE(g->item(4, 1)->background().style(), Qt::NoBrush);
    }

    // Names such as "Tперепад" mix scripts: index 0 is Latin and index 1 Cyrillic. Retyping the
    // first letter on a Russian keyboard would look the same on screen, so the code units are
    // checked. In row 13, index 2 is the "n" of "Min".
    void latinLettersInNames() {
        Window w;
        for (int row : {1, 2, 3}) {
            QVERIFY(LatinAt(w.form->StringGrid3->cell(0, row), 0));
            QVERIFY(!LatinAt(w.form->StringGrid3->cell(0, row), 1));
        }
        QVERIFY(LatinAt(w.form->StringGrid3->cell(0, 13), 2));  // "Min"
    }

    // FormCreate writes every start cell again, even over values read, and resets the capture
    // state; it leaves the edits alone.
    void formCreateRewrites() {
        Window w;
        // Series2 is null until this call, and the test appends a point to it below.
        w.form->BuildCalibrationWidgets();  // built on first need
        TForm1& f = *w.form;
        f.StringGrid1->setCell(1, 20, "9,5");
        f.StringGrid2->setCell(1, 20, "1");
        f.StringGrid3->setCell(1, 5, "1000");
        f.StringGrid4->setCell(0, 13, "x");
        // Column 2 is outside the two columns that FormCreate writes, so this text has to survive,
        // while the values put into columns 0 and 1 have to go.
        f.StringGrid3->setCell(2, 5, "kept");
        f.Edit7->setText("3");
        f.DeviceRecord.pointCount = 3;
        f.ReferenceRecord.pointCount = 2;
        f.DeviceRecord.capturePending = true;
        f.ReferenceRecord.capturePending = true;
        // The diameter belongs to the values read, not to the capture state, and must still be
        // 1000 after FormCreate. The record and the grid then differ on purpose: row 5 of
        // StringGrid3 says "Неизвестно" while the record keeps its number.
        f.DeviceRecord.pipeDiameter = 1000;
        f.Series2->append(1, 1);
        f.Series1->append(1, 1);
        f.FormCreate(&f);
        QCOMPARE(f.StringGrid1->cell(1, 20), QStringLiteral("0%"));
        QCOMPARE(f.StringGrid2->cell(1, 20), QStringLiteral("0%"));
        QCOMPARE(f.StringGrid3->cell(1, 5), QStringLiteral("Неизвестно"));
        QCOMPARE(f.StringGrid4->cell(0, 13), QStringLiteral("Min скорость"));
        QCOMPARE(f.StringGrid3->cell(2, 5), QStringLiteral("kept"));
        QCOMPARE(f.Edit7->text(), QStringLiteral("3"));
        QCOMPARE(f.DeviceRecord.pointCount, 0);
        QCOMPARE(f.ReferenceRecord.pointCount, 0);
        QVERIFY(!f.DeviceRecord.capturePending);
        QVERIFY(!f.ReferenceRecord.capturePending);
        QCOMPARE(f.DeviceRecord.pipeDiameter, 1000);
        QCOMPARE(f.Series2->count(), 0);
        QCOMPARE(f.Series1->count(), 0);  // the calibration starts over whole
    }

    void menu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("enabled");
        // "hidden" and "enabled" are the item's own flags, not those of its parents. N6 is listed
        // as not hidden and enabled although its parent N5 is hidden, so a person cannot reach it.
        auto row = [](const char* item, const char* caption, const char* parent, const char* key,
                      bool hidden, bool enabled) {
            QTest::newRow(item) << QString::fromLatin1(item) << QString::fromUtf8(caption)
                                << QString::fromLatin1(parent) << QString::fromLatin1(key) << hidden
                                << enabled;
        };
        row("N1", "Файл", "", "", false, true);
        row("N2", "Печатать ...", "N1", "", true, true);
        row("SaveReport", "Сохранить отчёт ...", "N1", "", true, true);
        row("SaveConfig", "Сохранить конфигурацию ...", "N1", "", false, true);
        row("LoadConfig", "Загрузить конфигурацию ...", "N1", "", false, true);
        row("CompareConfig", "Сравнить с прибором ...", "N1", "", false, true);
        row("N3", "-", "N1", "", false, true);
        row("N4", "Выход", "N1", "", false, true);
        row("N5", "Калибровка", "", "", true, true);
        row("N6", "Исходные данные", "N5", "", false, true);
        row("N19", "Считать точку 1 из 5", "N6", "Ctrl+G", false, true);
        row("N7", "Калибровать", "N5", "", false, false);
        row("N23", "Сравнительный анализ", "N7", "Ctrl+E", false, true);
        row("N25", "-", "N7", "", false, true);
        row("N24", "Калибровать прибор", "N7", "", false, true);
        row("N11", "Связь", "", "", false, true);
        row("N12", "Эталонный прибор", "N11", "", true, true);
        row("N14", "Параметры связи", "N12", "", false, true);
        row("N17", "Считать начальные данные", "N12", "F2", false, true);
        row("N22", "Разорвать связь", "N12", "", false, false);
        row("N13", "Прибор", "N11", "", false, true);
        row("N15", "Параметры связи", "N13", "", false, true);
        row("N18", "Считать  данные", "N13", "F1", false, true);
        row("N26", "Записать  в прибор", "N13", "Ctrl+F1", false, false);
        row("N21", "Разорвать связь", "N13", "", false, false);
        row("N16", "Установить соединение с приборами", "N11", "Ctrl+C", true, true);
        row("N20", "Разорвать соединение с приборами ", "N11", "", true, false);
        row("N8", "О программе ...", "", "", false, true);
    }
    void menu() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, parent);
        QFETCH(QString, shortcut);
        QFETCH(bool, hidden);
        QFETCH(bool, enabled);
        Window w;
        auto* a = w.form->findChild<QAction*>(item);
        QVERIFY(a != nullptr);
        QCOMPARE(a->text(), caption);
        // A caption of "-" stands for a separator line, as in N3 and N25. The comparison also
        // fails when an ordinary item has turned into a separator.
        QCOMPARE(a->isSeparator(), caption == "-");
        QCOMPARE(a->shortcut(), QKeySequence(shortcut));
        QCOMPARE(a->isVisible(), !hidden);
        // Qt reports an invisible action as disabled, so isEnabled() would give false for N2, a
        // hidden row that expects true. Hidden items are therefore checked through ItemEnabled()
        // alone, and isEnabled() is compared further down for visible ones only.
        QCOMPARE(w.form->ItemEnabled(a), enabled);
        // Where the item lives: the menu bar or the submenu of its parent item.
        QList<QAction*> siblings;
        if (parent.isEmpty()) {
            siblings = w.form->MainMenu1->actions();
        } else {
            auto* p = w.form->findChild<QAction*>(parent);
            // Both parts are needed before the next line: the parent item must exist, and it must
            // own a submenu.
            QVERIFY(p != nullptr && p->menu() != nullptr);
            siblings = p->menu()->actions();
        }
        // Only membership is checked, not the position. The order of items is pinned just for the
        // menu bar, in visibleMenuBar().
        QVERIFY(siblings.contains(a));
        if (!hidden) {
            QCOMPARE(a->isEnabled(), enabled);  // disabled visible items show greyed
        }
    }

    // The menu bar shows "Файл", "Связь" and "О программе ..." only, in this order.
    void visibleMenuBar() {
        Window w;
        QStringList shown;
        // actions() returns hidden items as well, so they are filtered out here; otherwise
        // "Калибровка", which is on the bar but hidden, would appear in the list.
        for (QAction* a : w.form->MainMenu1->actions()) {
            if (a->isVisible()) {
                shown << a->text();
            }
        }
        QCOMPARE(shown, QStringList({"Файл", "Связь", "О программе ..."}));
    }

    void places_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("place");
        // Each place is x, y, width, height relative to the control's parent, not to the window.
        // Neighbours depend on each other: Edit12 ends at 24 + 49 = 73, where UpDown1 begins, and
        // ProgressBar1 ends at 48 + 145 = 193, two pixels before Edit1. Changing one row usually
        // means changing its neighbour.
        const QList<std::pair<const char*, QRect>> rows = {
            {"ComLed1", {0, 248, 25, 25}},        {"ComLed2", {24, 248, 25, 25}},
            {"Edit1", {195, 248, 229, 28}},  // to the right edge of the wider window
            {"GroupBox2", {4, 0, 420, 241}},      {"GroupBox4", {192, 14, 220, 59}},
            {"Edit23", {14, 28, 24, 21}},         {"Edit24", {40, 28, 24, 21}},
            {"Edit25", {66, 28, 24, 21}},         {"Edit26", {110, 28, 24, 21}},
            {"Edit28", {136, 28, 24, 21}},        {"Edit29", {162, 28, 24, 21}},
            {"GroupBox8", {192, 80, 220, 153}},   {"StringGrid3", {8, 16, 204, 129}},
            {"ProgressBar1", {48, 248, 145, 25}}, {"GroupBox3", {16, 15, 169, 58}},
            {"Edit7", {8, 28, 73, 21}},           {"Edit22", {96, 28, 65, 21}},
            {"Button1", {96, 144, 57, 25}},       {"GroupBox11", {16, 184, 177, 49}},
            {"Edit12", {24, 16, 49, 21}},         {"CheckBox1", {112, 16, 60, 17}},
            {"UpDown1", {73, 16, 15, 21}},        {"GroupBox12", {16, 80, 177, 105}},
            {"Edit13", {78, 24, 91, 21}},         {"Edit14", {78, 48, 91, 21}},
            {"Edit15", {78, 72, 91, 21}},         {"Chart1", {104, 132, 25, 29}},
        };
        for (const auto& [name, rect] : rows) {
            QTest::newRow(name) << QString::fromLatin1(name) << rect;
        }
    }
    void places() {
        QFETCH(QString, control);
        QFETCH(QRect, place);
        Window w;
        // Without this call the Chart1 row would fail at the null check, because findChild() finds
        // no such widget until it is built.
        w.form->BuildCalibrationWidgets();  // built on first need
        auto* widget = w.form->findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->geometry(), place);
    }

    void clientArea() {
        Window w;
        // The size follows from the outermost controls: Edit1 reaches 195 + 229 = 424 across and
        // 248 + 28 = 276 down, and GroupBox2 ends at 4 + 420 = 424. Moving either edge means
        // changing this size too.
        QCOMPARE(w.form->centralWidget()->size(), QSize(424, 276));
    }

    // A screen reader says what a person reads: never an object name, and for the main fields
    // the caption or label that names them.
    void accessibleNames_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // For an edit inside a group the expected name joins the group's caption and the field's
        // own label, as in "Последняя точка, скорость". Without the group, a listener could not
        // tell which "скорость" is meant.
        QTest::newRow("window") << "Form1"
                                << "   Настройка параметров  ДЕЛН 4020 Ex";
        QTest::newRow("device clock") << "Edit23"
                                      << "Время в приборе, часы";
        QTest::newRow("device year") << "Edit29"
                                     << "Время в приборе, год";
        QTest::newRow("last point") << "Edit7"
                                    << "Последняя точка, скорость";
        QTest::newRow("overheat") << "Edit22"
                                  << "Последняя точка, перегрев";
        QTest::newRow("flow") << "Edit13"
                              << "Текущие расходы, обьемный";
        QTest::newRow("device number") << "Edit12"
                                       << "Номер прибора";
        QTest::newRow("status") << "Edit1"
                                << "Состояние связи";
        QTest::newRow("parameters") << "StringGrid3"
                                    << "Параметры прибора";
        QTest::newRow("group caption") << "GroupBox3"
                                       << "Последняя точка";
        QTest::newRow("device group") << "GroupBox2"
                                      << "Прибор  не подключен ";
        QTest::newRow("check box text") << "CheckBox1"
                                        << "Цикл";
        QTest::newRow("transmit lamp") << "ComLed1"
                                       << "Передача в прибор";
    }
    void accessibleNames() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        Window w;
        // findChild() searches descendants only, so the window itself has to be picked by hand
        // when the row asks for Form1.
        QWidget* widget = control == QStringLiteral("Form1") ? w.form.get()
                                                             : w.form->findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        // Qt keeps and owns the interface it returns, so the test must not delete it.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(a != nullptr);
        QCOMPARE(a->text(QAccessible::Name), name);
    }

    void noObjectNamesForScreenReaders() {
        Window w;
        w.form->show();
        // The pattern is anchored at both ends and demands a number, so "Edit12" matches but a
        // caption that merely contains such a word does not. It serves twice: to choose the
        // widgets to check, and to reject a spoken name that is only an object name.
        const QRegularExpression objectName(QStringLiteral(
            "^(Form|Edit|GroupBox|StringGrid|Label|ComLed|ProgressBar|Button|CheckBox|UpDown|"
            "Chart|Series)\\d+$"));
        QList<QWidget*> widgets = w.form->findChildren<QWidget*>();
        // findChildren() leaves out the window itself, which needs a readable name as well.
        widgets << w.form.get();
        int named = 0;
        for (QWidget* widget : widgets) {
            // Hidden ones too: the calibration view shows them.
            if (!objectName.match(widget->objectName()).hasMatch()) {
                continue;
            }
            ++named;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(a != nullptr);
            const QString said = a->text(QAccessible::Name);
            QVERIFY2(!objectName.match(said).hasMatch(), qPrintable(widget->objectName()));
            const auto* label = qobject_cast<QLabel*>(widget);
            // Labels whose text is just blanks, such as Label2 with " ", have nothing to say and
            // may have an empty name. Any other matching widget must say something.
            const bool blankLabel = label != nullptr && label->text().trimmed().isEmpty();
            QVERIFY2(blankLabel || !said.trimmed().isEmpty(), qPrintable(widget->objectName()));
        }
        // Guards against an empty pass: if the search found nothing, or the controls were renamed,
        // the loop would check nothing and still succeed.
        QVERIFY(named > 40);  // the walk reached the window's controls
    }

    void centredOnScreen() {
        Window w;
        w.form->show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // geometry() leaves out the window frame, while the screen area leaves out task bars and
        // the like. The offset is therefore that of the client area from the middle of the usable
        // screen.
        const QPoint offset = w.form->geometry().center() - screen.center();
        // Placed before the window manager adds its frame: off by at most the frame's width.
        const QRect outer = w.form->frameGeometry();
        const QRect inner = w.form->geometry();
        // The widest of the four frame edges is allowed in both directions, plus one pixel for the
        // rounding in QRect::center(). With a title bar of 30 pixels and borders of 4 the slack is
        // 31; without a frame it is 1.
        const int slack =
            1 + std::max({inner.left() - outer.left(), inner.top() - outer.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom()});
        QVERIFY2(std::abs(offset.x()) <= slack && std::abs(offset.y()) <= slack,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void visibility_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("shown");
        for (const char* name : {"ComLed1", "ComLed2", "Edit1", "GroupBox2", "GroupBox4",
                                 "GroupBox8", "StringGrid3", "ProgressBar1", "GroupBox3", "Button1",
                                 "GroupBox11", "Edit12", "UpDown1", "GroupBox12"}) {
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        }
        // Controls that exist but must not show. Chart1 is among them, so being built does not
        // mean being visible.
        for (const char* name : {"ComLed5", "ComLed6", "Label27", "Label28", "Chart1", "GroupBox7",
                                 "StringGrid1", "Edit2", "GroupBox1", "StringGrid2", "StringGrid4",
                                 "Edit10", "Edit11", "ProgressBar3"}) {
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        }
    }
    void visibility() {
        QFETCH(QString, control);
        QFETCH(bool, shown);
        Window w;
        w.form->BuildCalibrationWidgets();  // built on first need
        // isVisible() is true only when the widget and its parents up to the window are shown, so
        // without show() each row expecting true would fail. It ignores overlap: Button1 counts as
        // visible here although buttonIsCovered() finds it under a group box.
        w.form->show();
        auto* widget = w.form->findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->isVisible(), shown);
    }

    // Button1 lies wholly under "Текущие расходы": a click there lands on the group box.
    void buttonIsCovered() {
        Window w;
        w.form->show();
        QWidget* client = w.form->centralWidget();
        // The centre is (96 + 28, 144 + 12) = (124, 156), well inside GroupBox12, which spans x 16
        // to 192 and y 80 to 184.
        const QPoint centre = w.form->Button1->geometry().center();
        QWidget* hit = client->childAt(centre);
        QVERIFY(hit != nullptr);
        QVERIFY(hit != w.form->Button1);
        // childAt() returns the innermost widget at the point, so the hit may be a control inside
        // the group box rather than the box itself.
        QVERIFY(hit == w.form->GroupBox12 || w.form->GroupBox12->isAncestorOf(hit));
        // The button is out of reach for the mouse but must stay in the Tab order. The mask is
        // needed because a focus policy usually combines Tab with other bits, such as click focus.
        QCOMPARE(w.form->Button1->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }

    void editsAndColours_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("valueColour");
        QTest::addColumn<bool>("readOnly");
        // Colour and read-only state are separate: Edit7, Edit22 and the clock edits have the grey
        // of a shown value and still accept typing. Edit12, the device number, is the one row
        // without the grey.
        auto row = [](const char* name, bool colour, bool readOnly) {
            QTest::newRow(name) << QString::fromLatin1(name) << colour << readOnly;
        };
        row("Edit1", true, true);
        row("Edit7", true, false);
        row("Edit22", true, false);
        row("Edit12", false, false);
        row("Edit13", true, true);
        row("Edit14", true, true);
        row("Edit15", true, true);
        row("Edit23", true, false);
        row("Edit29", true, false);
        row("Edit2", true, true);
        row("Edit3", true, true);
        row("Edit10", true, true);
        row("Edit11", true, true);
    }
    void editsAndColours() {
        QFETCH(QString, edit);
        QFETCH(bool, valueColour);
        QFETCH(bool, readOnly);
        Window w;
        auto* e = w.form->findChild<QLineEdit*>(edit);
        QVERIFY(e != nullptr);
        QCOMPARE(e->palette().color(QPalette::Base) == QColor(0xE5, 0xE5, 0xE5), valueColour);
        QCOMPARE(e->isReadOnly(), readOnly);
    }

    void fonts() {
        Window w;
        TForm1& f = *w.form;
        for (QGroupBox* g : {f.GroupBox2, f.GroupBox3, f.GroupBox4, f.GroupBox8, f.GroupBox11,
                             f.GroupBox12, f.GroupBox1}) {
            // The loop has no data rows to name the failing case, so the message gives the
            // control's object name.
            QVERIFY2(g->font().bold(), qPrintable(g->objectName()));
        }
        QVERIFY(f.Edit7->font().bold());        // inside a bold group box
        QVERIFY(f.StringGrid3->font().bold());  // likewise
        // A Qt child widget takes its parent's font unless it has one of its own, so plain edits
        // beside bold groups need their own font.
        for (QLineEdit* e : {f.Edit23, f.Edit24, f.Edit25, f.Edit26, f.Edit28, f.Edit29}) {
            QVERIFY2(!e->font().bold(), qPrintable(e->objectName()));
        }
        QVERIFY(!f.Edit1->font().bold());
        // pixelSize() is -1 for a font set in points, so these checks also pin that sizes are
        // given in pixels. The control places are fixed in pixels as well, and text sized in
        // points would change with the screen's resolution.
        QCOMPARE(f.Edit1->font().pixelSize(), 16);
        QCOMPARE(f.font().pixelSize(), 11);
    }

    void componentsAtStart() {
        Window w;
        TForm1& f = *w.form;
        // The interval is in milliseconds, so both timers are set for one second but must not run
        // until something starts them.
        for (QTimer* t : {f.Timer1, f.Timer2}) {
            QCOMPARE(t->interval(), 1000);
            QVERIFY(!t->isActive());
        }
        QVERIFY(!f.CheckBox1->isChecked());
        QCOMPARE(f.ProgressBar1->value(), 0);
        QCOMPARE(f.ProgressBar1->maximum(), 100);
        QCOMPARE(f.ProgressBar3->value(), 0);
        QVERIFY(!f.ComPort1->isOpen());  // opened by OpenAtStart, not by the constructor
        QVERIFY(!f.ComPort2->isOpen());
        // The two ports differ in speed. Their settings can be read while the ports are closed, so
        // no serial hardware is needed here.
        QCOMPARE(f.ComPort1->settings().baudRate, 4800);
        QCOMPARE(f.ComPort2->settings().baudRate, 9600);
        QCOMPARE(f.ComPort1->settings().flowControl, QSerialPort::HardwareControl);
        QCOMPARE(f.ComPort1->settings().dataBits, QSerialPort::Data8);
        QCOMPARE(f.ComPort1->settings().parity, QSerialPort::NoParity);
        QCOMPARE(f.ComPort1->settings().stopBits, QSerialPort::OneStop);
        QVERIFY(!f.ComLed1->isLit());
    }

    // The chart, its series, the read-out and the point table cost start-up time and show only
    // in the calibration view: they are built when a point is drawn or the view is shown, and
    // then hold what the store holds.
    void calibrationWidgetsOnFirstNeed() {
        Window w;
        TForm1& f = *w.form;
        QVERIFY(f.Chart1 == nullptr && f.Series2 == nullptr && f.CalibrationTable == nullptr);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("Chart1")) == nullptr);
        // ResetWindow() has to cope with series that are still null, and must not build the chart
        // just to clear it.
        f.ResetWindow();  // clears series: nothing to build for that
        QVERIFY(f.Chart1 == nullptr);

        f.DeviceRecord.capturePending = true;
        f.AcceptDevicePoint(1.5F, 5.75F, 0, 25.75F);
        QVERIFY(f.Chart1 != nullptr && f.Series2 != nullptr && f.Label27 != nullptr);
        QCOMPARE(f.findChild<QWidget*>(QStringLiteral("Chart1")), f.Chart1);
        QCOMPARE(f.Series2->count(), 1);
        // The fourth argument, 25.75, appears as x and the first, 1.5, as y. Both are exact in
        // binary, so turning float into double adds no rounding error to the comparison.
        QCOMPARE(f.Series2->at(0), QPointF(25.75, 1.5));
        QVERIFY(!f.Chart1->isVisible());

        // A second, untouched window tests the other way in: showing the view builds the widgets
        // although no point has been drawn. Row 1 of the table then has its number "1" in column
        // 0.
        Window shown;
        shown.form->ShowCalibrationView();
        QVERIFY(shown.form->Chart1 != nullptr && shown.form->CalibrationTable != nullptr);
        QCOMPARE(shown.form->CalibrationTable->cell(0, 1), QStringLiteral("1"));
    }

    void chart() {
        Window w;
        w.form->BuildCalibrationWidgets();  // built on first need
        TForm1& f = *w.form;
        QChart* chart = f.Chart1->chart();
        const QList<QAbstractSeries*> order = chart->series();
        // Checked before the indexing below, which would otherwise run past a shorter list.
        // series() returns the order of adding, so the test pins that Series4 goes in first and
        // Series1 last.
        QCOMPARE(order.size(), 4);
        QCOMPARE(order[0], f.Series4);
        QCOMPARE(order[1], f.Series3);
        QCOMPARE(order[2], f.Series2);
        QCOMPARE(order[3], f.Series1);
        QCOMPARE(f.Series4->color(), QColor(Qt::black));
        QCOMPARE(f.Series3->color(), QColor(Qt::black));
        QCOMPARE(f.Series2->color(), QColor(Qt::blue));
        QCOMPARE(f.Series1->color(), QColor(Qt::black));
        QVERIFY(!chart->legend()->isVisible());
        // value(0) gives null for an empty list, and the cast gives null for another kind of axis.
        // Either case then fails at the QVERIFY instead of crashing.
        auto* bottom = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
        auto* left = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(bottom && left);
        QCOMPARE(bottom->min(), 0.0);
        QCOMPARE(bottom->max(), 12.0);
        QCOMPARE(left->min(), 0.0);
        QCOMPARE(left->max(), 100.0);
        QCOMPARE(bottom->titleText(), QStringLiteral("Перегрев в градусах цельсия"));
        QCOMPARE(left->titleText(), QStringLiteral("Скорость в м/с"));
        f.Series2->append(5, 50);  // a point does not rescale the fixed axes
        QCOMPARE(bottom->max(), 12.0);
        QCOMPARE(left->max(), 100.0);
        // Both axes must be attached to the series; that is what ties its points to the 0 to 12
        // and 0 to 100 scales.
        QCOMPARE(f.Series2->attachedAxes().size(), 2);
    }

    // The arrows step Edit12 within 1..100, reading whatever the edit holds; Up and Down keys in
    // the edit do the same.
    void upDown_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("result");
        QTest::newRow("up") << "1" << QList<int>{1} << "2";
        QTest::newRow("down stops at 1") << "1" << QList<int>{-1, -1} << "1";
        // From 99 the three steps give 100, 100 and 100: a step at the limit has no effect and
        // does not wrap round to 1.
        QTest::newRow("up stops at 100") << "99" << QList<int>{1, 1, 1} << "100";
        QTest::newRow("typed number") << "57" << QList<int>{-1} << "56";
        QTest::newRow("typed beyond the range") << "250" << QList<int>{1} << "100";
        // The result shows the order of work: -3 is first brought up to 1 and then stepped to 2.
        // Stepping first would give -2, and limiting that afterwards would give 1.
        QTest::newRow("typed below the range") << "-3" << QList<int>{1} << "2";
        // A text that is not a number leaves the arrows at the position they had, here 1 from the
        // start, and the step makes it 2.
        QTest::newRow("letters keep the position") << "abc" << QList<int>{1} << "2";
    }
    void upDown() {
        QFETCH(QString, start);
        QFETCH(QList<int>, steps);
        QFETCH(QString, result);
        Window w;
        w.form->Edit12->setText(start);
        for (int s : steps) {
            w.form->UpDown1->step(s);
        }
        QCOMPARE(w.form->Edit12->text(), result);
    }
    void upDownArrowsAndKeys() {
        Window w;
        TForm1& f = *w.form;
        // The arrow buttons are found by object name, so renaming them inside the control breaks
        // this test.
        auto* up = f.UpDown1->findChild<QToolButton*>("Up");
        auto* down = f.UpDown1->findChild<QToolButton*>("Down");
        QVERIFY(up && down);
        f.show();
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(f.Edit12->text(), QStringLiteral("3"));
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(f.Edit12->text(), QStringLiteral("2"));
        QTest::keyClick(f.Edit12, Qt::Key_Up);
        QCOMPARE(f.Edit12->text(), QStringLiteral("3"));
        // Three Downs from 3 give 2, 1 and again 1, so the lower limit holds for keys as it does
        // for step().
        QTest::keyClick(f.Edit12, Qt::Key_Down);
        QTest::keyClick(f.Edit12, Qt::Key_Down);
        QTest::keyClick(f.Edit12, Qt::Key_Down);
        QCOMPARE(f.Edit12->text(), QStringLiteral("1"));
        // Typing is not limited.
        f.Edit12->clear();
        // The range is applied when stepping, not when typing: the edit must accept too large a
        // number and even a letter, and upDown() covers what the next step makes of them.
        QTest::keyClicks(f.Edit12, "1234x");
        QCOMPARE(f.Edit12->text(), QStringLiteral("1234x"));
    }

    void aboutWindow() {
        TForm2 about;
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе ..."));
        QCOMPARE(about.size(), QSize(283, 116));
        // Equal minimum and maximum sizes are how Qt fixes a window's size, so a change to the 283
        // by 116 above has to reach both.
        QCOMPARE(about.minimumSize(), about.maximumSize());  // not sizeable
        QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(about.Panel1->geometry(), QRect(0, 0, 281, 89));
        QCOMPARE(about.Label1->text(), QStringLiteral("Настройка параметров"));
        QCOMPARE(about.Label5->text(), QStringLiteral("ДЕЛН 4020-Ех"));
        QCOMPARE(about.Label2->text(), QStringLiteral("Версия 1.0"));
        QVERIFY(about.Label1->font().bold() && about.Label1->font().italic());
        QCOMPARE(about.Label1->font().pixelSize(), 19);
        QVERIFY(!about.Label3->text().isEmpty());
        QVERIFY(!about.Label4->text().isEmpty());
        QCOMPARE(about.Label3->parentWidget(), &about);  // under the panel, not on it
        // With no push button in the window, it has to be closed in another way, such as the title
        // bar or close(), as aboutFromMenu() does.
        QVERIFY(about.findChildren<QPushButton*>().isEmpty());
        // No caption is cut: each label is as wide as its text.
        for (QLabel* l : {about.Label1, about.Label2, about.Label3, about.Label4, about.Label5}) {
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                     qPrintable(l->objectName()));
        }
    }

    // "О программе ..." shows the About window modally and returns once it is closed.
    void aboutFromMenu() {
        Window w;
        // Declared after w, so it is destroyed first and takes itself off its parent's list of
        // children. In the other order the parent would try to delete an object that lives on the
        // stack.
        TForm2 about(w.form.get());
        w.form->SetAboutWindow(&about);
        bool wasModal = false;
        // Must be set up before trigger(), which does not return while the window is open. The
        // timer fires inside the modal event loop, notes which window is modal and closes it.
        // Without it the test would hang; if the window did not open modally, wasModal would stay
        // false.
        QTimer::singleShot(0, &about, [&] {
            wasModal = QApplication::activeModalWidget() == &about;
            about.close();
        });
        w.form->N8->trigger();
        QVERIFY(wasModal);
        QVERIFY(!about.isVisible());
        QVERIFY(w.messages.isEmpty());
    }

    // Texts fit their controls in the fonts of this machine.
    void nothingClipped() {
        Window w;
        TForm1& f = *w.form;
        // A caption ends before the control beside it.
        const QList<std::pair<QWidget*, QWidget*>> beside = {{f.Label7, f.Edit13},
                                                             {f.Label8, f.Edit14},
                                                             {f.Label9, f.Edit15},
                                                             {f.Label21, f.Label26},
                                                             {f.Label29, f.Label30}};
        for (const auto& [label, next] : beside) {
            const auto* l = static_cast<QLabel*>(label);
            QVERIFY2(l->x() + l->fontMetrics().horizontalAdvance(l->text()) < next->x(),
                     qPrintable(l->objectName()));
        }
        // Label30 has no control to its right, so its text is measured against the edge of the
        // group box.
        QVERIFY(f.Label30->x() + f.Label30->fontMetrics().horizontalAdvance(f.Label30->text()) <
                f.GroupBox4->width());
        for (auto* g : {f.StringGrid1, f.StringGrid2, f.StringGrid3, f.StringGrid4}) {
            const QFontMetrics fm(g->font());
            for (int row = 0; row < g->rowCount(); ++row) {
                for (int col : {0, 1}) {
                    // 3 pixels of margin each side of a cell's text
                    QVERIFY2(fm.horizontalAdvance(g->cell(col, row)) + 6 <= g->columnWidth(col),
                             qPrintable(g->cell(col, row)));
                }
            }
            // Columns, frame and a vertical scroll bar must fit side by side. StringGrid3 needs
            // that bar: 14 rows of 20 pixels take 280, and the grid is 129 high. The horizontal
            // bar is switched off, so a value pushed beyond the edge could not be scrolled into
            // view with it.
            QVERIFY(g->columnWidth(0) + g->columnWidth(1) + 2 * g->frameWidth() +
                        g->style()->pixelMetric(QStyle::PM_ScrollBarExtent) <=
                    g->width());
        }
        QVERIFY(f.CheckBox1->sizeHint().width() <= f.CheckBox1->width());
        // Group boxes that start hidden are included, because findChildren() does not look at
        // visibility.
        for (QGroupBox* g : f.findChildren<QGroupBox*>()) {
            QVERIFY2(g->fontMetrics().horizontalAdvance(g->title()) + 16 <= g->width(),
                     qPrintable(g->objectName()));
        }
        // The identity caption that a read writes later fits as well.
        QVERIFY(f.GroupBox2->fontMetrics().horizontalAdvance(
                    QStringLiteral("Поверяемый прибор :ДЕЛН4.020-Ex №65535 версия 255.255")) +
                    16 <=
                f.GroupBox2->width());
        // These edits are 24 pixels wide, so the two digits may take at most 18.
        for (QLineEdit* e : {f.Edit23, f.Edit24, f.Edit25, f.Edit26, f.Edit28, f.Edit29}) {
            // frame and the edit's own margin, 3 pixels each side
            QVERIFY2(e->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 6 <= e->width(),
                     qPrintable(e->objectName()));
        }
    }

    // The program's title and --version, answered without a display.
    void programVersion() {
        // Runs the built program as a process of its own. The path and the expected version are
        // macros that must be defined when this test is compiled.
        QProcess p;
        p.start(QStringLiteral(DELN_SETUP_PATH), {QStringLiteral("--version")});
        // Returns false after 30 seconds, and also when the program could not be started, so a
        // program that opens its window instead of answering fails the test rather than blocking
        // it.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // The output is decoded as UTF-8, so the program must write its Russian title in that
        // encoding whatever the system's locale. trimmed() drops the line ending.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                 QStringLiteral("Настройка ДЕЛН 4020-Ех %1").arg(DELN_VERSION));
    }
};

// Supplies main() with the application object that widgets need. The .moc file has to be included
// below because a class with Q_OBJECT is defined in this .cpp rather than in a header; without it
// the program would not link.
QTEST_MAIN(StartStateTest)
#include "start_state_test.moc"

// The calibration view's result: the permitted error with the verdicts, the suggested speed
// coefficient and its way into the parameter grid, the point table with the whole values, the
// fitted and zoomed chart, and the view's layout.

#include <QAccessible>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "app/widgets/string_grid.h"
#include "calibration_window.h"
#include "link/registers.h"
#include "service/session/calibration_session.h"
#include "service/session/session.h"
#include "support.h"

using calibration_support::CalibrationWindow;
using calibration_support::Factor;
using calibration_support::kDevice;
using calibration_support::kReference;
using calibration_support::Reading;
using testing_support::Float;
using testing_support::Framed;
using testing_support::PayloadOf;
using testing_support::RegisterOf;
using testing_support::ReplyContent;
using testing_support::TypeCell;

namespace {

namespace row = deln::param_row;

// Refused rows of permittedError expect exactly this text, so it must match the form's message to
// the letter. An empty field does not raise it.
const QString kLimitMessage = QStringLiteral("Допускаемая погрешность, %: введите число больше 0");
// These are the exact cell texts in column 8 of the calibration table and column 2 of the
// correction table. A change of wording or case there breaks the comparisons.
const QString kFit = QStringLiteral("годен");
const QString kUnfit = QStringLiteral("не годен");

// Looks a label up by its object name, so the names used here must match those the form sets. With
// no match the result is null, and callers use it without a check.
QLabel* LabelOf(const TForm1& f, const char* name) {
    return f.findChild<QLabel*>(QLatin1String(name));
}

QString Suggestion(const TForm1& f) {
    return LabelOf(f, "Suggestion")->text();
}

// Kv′ for Kv = 1, as the meter stores it.
float ExpectedCoefficient() {
    // Rounding to float here is part of the expectation: applyCoefficient compares the payload of
    // register 50 byte for byte, so the expected value must go through the same narrowing.
    return static_cast<float>(Factor());
}

// The decimals of an axis's "%.Nf" labels, which the read-out follows.
int LabelDecimals(const QValueAxis* axis) {
    // Cuts the digit out of the format: "%.1f" loses its first two characters to become "1f", then
    // its last one to become "1", which gives 1.
    return axis->labelFormat().mid(2).chopped(1).toInt();
}

// Types the permitted error and presses Enter.
void TypeLimit(TForm1& f, const QString& text) {
    // Key clicks insert into whatever stands in the field, so it is emptied first: typing 4,96
    // after a left-over 2 would give 24,96. For an empty text no key but Enter is sent, which is
    // how the "no limit" row works.
    f.PermittedError->clear();
    QTest::keyClicks(f.PermittedError, text);
    QTest::keyClick(f.PermittedError, Qt::Key_Return);
}

// Row 0 holds the headings, so the points are rows 1 to 5. Note the order of arguments: cell()
// takes the column first, while the table's own item() takes the row first.
QStringList VerdictColumn(const TForm1& f) {
    QStringList out;
    for (int k = 1; k <= 5; ++k) {
        out << f.CalibrationTable->cell(8, k);
    }
    return out;
}

// Takes the first axis of the orientation. The result is null if the chart has none there or if it
// is not a value axis.
const QValueAxis* Axis(const TForm1& f, Qt::Orientation orientation) {
    return qobject_cast<const QValueAxis*>(f.Chart1->chart()->axes(orientation).value(0));
}

// An axis as "min..max/ticks".
QString RangeOf(const QValueAxis* axis) {
    // Plain %1 markers ignore the default locale, so the numbers come out with a full stop even
    // under the Russian one: "2.5..6.5/9". The last figure counts ticks, which is one more than
    // the number of steps.
    return QStringLiteral("%1..%2/%3").arg(axis->min()).arg(axis->max()).arg(axis->tickCount());
}

// The view's pixel of a point of the plot area, given as shares of its width and height.
QPoint PlotPixel(const TForm1& f, double across, double up) {
    // Both shares count from the top left corner, so despite its name a larger second share lies
    // lower on the screen. The result is rounded to whole pixels; a test that needs the value
    // under it should ask ValueAt rather than work it out from the shares.
    QChart* chart = f.Chart1->chart();
    const QRectF plot = chart->plotArea();
    const QPointF at(plot.left() + plot.width() * across, plot.top() + plot.height() * up);
    return f.Chart1->mapFromScene(chart->mapToScene(at));
}

QPointF ValueAt(const TForm1& f, QPoint pixel) {
    // Goes the way of PlotPixel backwards, from viewport to scene to chart, and then to values on
    // the axes of Series1. The answer depends on the axes as they are now, so the same pixel gives
    // another value after a zoom.
    QChart* chart = f.Chart1->chart();
    return chart->mapToValue(chart->mapFromScene(f.Chart1->mapToScene(pixel)), f.Series1);
}

// The calibration view on the screen.
struct ShownWindow : CalibrationWindow {
    // The calibration view is chosen before the window is shown, and the wait lets layout and
    // painting happen before a test measures pixels. A failed check inside a constructor would not
    // end the calling test, so the outcome is kept in shown and the test verifies it first.
    ShownWindow() {
        form->ShowCalibrationView();
        form->show();
        shown = QTest::qWaitForWindowExposed(form.get());
    }
    bool shown = false;
};

}  // namespace

// Qt Test runs the private slots as tests and takes a slot ending in _data as the rows of the test
// it is named after. A test builds its own window, so captured points and limits do not carry over
// from one to the next.
class CalibrationResultTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs before each test and each data row. The Russian locale makes the comma the decimal
    // sign, on which both the typed texts and the expected ones built with QLocale() depend.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The deviations of the worked example are 354,55, -24,05, -16,36, 4,96 and -1,60 %. A bad
    // limit is refused with a message naming the field and takes the verdicts of the last good
    // one away.
    void permittedError_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("verdicts");
        QTest::addColumn<QString>("device");
        const QStringList none = {"", "", "", "", ""};
        // The size of a deviation counts, not its sign: under a limit of 5, -24,05 and -16,36 are
        // unfit while 4,96 and -1,60 are fit. A single unfit point makes the whole device unfit.
        QTest::newRow("5") << "5" << false << QStringList{kUnfit, kUnfit, kUnfit, kFit, kFit}
                           << "Прибор не годен";
        QTest::newRow("at the deviation exactly")
            << "4,96" << false << QStringList{kUnfit, kUnfit, kUnfit, kFit, kFit}
            << "Прибор не годен";
        QTest::newRow("just under it")
            << "4,95" << false << QStringList{kUnfit, kUnfit, kUnfit, kUnfit, kFit}
            << "Прибор не годен";
        // 400 lies above the largest deviation, 354,55, so all five points pass and the device
        // with them.
        QTest::newRow("all within") << "400" << false << QStringList(5, kFit) << "Прибор годен";
        // An empty field means that no limit is set: the verdicts go as they do for a refused
        // text, but without a message.
        QTest::newRow("empty: no limit") << "" << false << none << "";
        QTest::newRow("letters") << "abc" << true << none << "";
        QTest::newRow("0") << "0" << true << none << "";
        QTest::newRow("negative") << "-1" << true << none << "";
        // With the comma as decimal sign "1.5" is not a number, and it must be refused rather than
        // read as 1,5 or 15.
        QTest::newRow("a point where the locale has a comma") << "1.5" << true << none << "";
    }
    void permittedError() {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QFETCH(QStringList, verdicts);
        QFETCH(QString, device);
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.captureAll();
        // A good limit goes first so that there are verdicts to lose. Without it, the empty
        // columns expected after a refused text would also be found if the form had never judged
        // anything.
        TypeLimit(f, QStringLiteral("2"));
        QCOMPARE(LabelOf(f, "DeviceVerdict")->text(), QStringLiteral("Прибор не годен"));

        TypeLimit(f, text);
        // The limit of 2 raises no message, so the list holds what the second entry caused: one
        // message for a refusal, even though Enter may signal the end of editing in more than one
        // way.
        QCOMPARE(w.messages, refused ? QStringList{kLimitMessage} : QStringList{});
        QCOMPARE(VerdictColumn(f), verdicts);
        QCOMPARE(LabelOf(f, "DeviceVerdict")->text(), device);
        QCOMPARE(f.PermittedError->text(), text);  // left for the engineer to mend
        // The five requests on each port come from the five captures. Judging the points anew must
        // not send anything to the meters.
        QVERIFY(w.port1->writes.size() == 5 && w.port2->writes.size() == 5);
    }

    // The limit stays for the next calibration; the verdict waits for all five points.
    void permittedErrorKeptForTheRun() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        QCOMPARE(QAccessible::queryAccessibleInterface(f.PermittedError)->text(QAccessible::Name),
                 QStringLiteral("Допускаемая погрешность, %"));
        // The limit is above all five deviations, so a verdict other than fit can come from
        // nothing but missing points.
        TypeLimit(f, QStringLiteral("400"));
        w.captureAll();
        f.N24->trigger();  // start afresh
        // The device's verdict has three stages here: no text without points, a note that not all
        // five are checked after the first, and the real verdict after the fifth.
        QCOMPARE(LabelOf(f, "DeviceVerdict")->text(), QString());
        w.capture(kDevice[0], kReference[0]);
        QCOMPARE(f.CalibrationTable->cell(8, 1), kFit);
        QCOMPARE(LabelOf(f, "DeviceVerdict")->text(),
                 QStringLiteral("Прибор проверен не во всех пяти точках"));
        for (int k = 1; k < 5; ++k) {
            w.capture(kDevice[k], kReference[k]);
        }
        QCOMPARE(LabelOf(f, "DeviceVerdict")->text(), QStringLiteral("Прибор годен"));
        QCOMPARE(f.PermittedError->text(), QStringLiteral("400"));
    }

    // After the fifth point: the coefficient, the deviations it would leave and their verdicts.
    void suggestion() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        TypeLimit(f, QStringLiteral("5"));
        for (int k = 0; k < 4; ++k) {
            w.capture(kDevice[k], kReference[k]);
        }
        // Four points are not enough: the line, the button and the correction table must all stay
        // empty or disabled until the fifth arrives.
        QCOMPARE(Suggestion(f), QString());
        QVERIFY(!f.ApplyCoefficient->isEnabled());
        QCOMPARE(f.CorrectionTable->cell(1, 1), QString());

        w.capture(kDevice[4], kReference[4]);
        const QString text = Suggestion(f);
        const QString prefix = QStringLiteral("Предлагаемый коэффициент скорости: ");
        QVERIFY2(text.startsWith(prefix), qPrintable(text));
        bool number = false;
        QCOMPARE(QLocale().toFloat(text.mid(prefix.size()), &number), ExpectedCoefficient());
        QVERIFY(number);
        QVERIFY(f.ApplyCoefficient->isEnabled());
        // Point 5: 24 m/s against 24,39 m/s, times Kv′.
        const double corrected =
            (24.0 * static_cast<double>(ExpectedCoefficient()) - static_cast<double>(24.39F)) /
            static_cast<double>(24.39F) * 100;
        // The expected value starts from 24.39F, not 24.39, because the readings are floats; the
        // arithmetic is then done in double and rounded to two decimals, as the cell shows it.
        QCOMPARE(f.CorrectionTable->cell(1, 5), QLocale().toString(corrected, 'f', 2));
        QCOMPARE(f.CorrectionTable->cell(2, 5), kFit);
        // One factor scales all points alike, so it cannot mend this one. The device shows 1,5 m/s
        // against 0,33 there, which would need a factor near 0,22; at point 5 that would turn 24
        // m/s into 5,28 against 24,39.
        QCOMPARE(f.CorrectionTable->cell(2, 1), kUnfit);
        QCOMPARE(f.CorrectionTable->cell(1, 0), QStringLiteral("Отклонение после коррекции, %"));
        QCOMPARE(LabelOf(f, "CorrectedVerdict")->text(),
                 QStringLiteral("После коррекции: прибор не годен"));
    }

    void noSuggestion_data() {
        QTest::addColumn<float>("coefficient");
        QTest::addColumn<float>("deviceSpeed");
        QTest::addColumn<QString>("why");
        // Each row leaves a single obstacle. Here the speeds are usable and the coefficient is 0,
        // which stands for not read; in the next row the coefficient is good and the speeds are
        // zero, which no factor can correct.
        QTest::newRow("coefficient not read") << 0.0F << 1.5F << "коэффициент не считан из прибора";
        QTest::newRow("device at rest") << 1.0F << 0.0F << "скорости прибора равны нулю";
    }
    void noSuggestion() {
        QFETCH(float, coefficient);
        QFETCH(float, deviceSpeed);
        QFETCH(QString, why);
        CalibrationWindow w;
        TForm1& f = *w.form;
        // Set before the captures, because points keep the coefficient that was in force when they
        // were taken. Set afterwards, it would not affect the suggestion.
        f.DeviceRecord.speedCoefficient = coefficient;
        for (int k = 0; k < 5; ++k) {
            Reading device = kDevice[k];
            device.speed = deviceSpeed;
            w.capture(device, kReference[k]);
        }
        QCOMPARE(Suggestion(f), QStringLiteral("Коэффициент скорости не предлагается: ") + why);
        QVERIFY(!f.ApplyCoefficient->isEnabled());
        const QString before = f.StringGrid3->cell(1, row::kSpeedCoefficient);
        // A disabled button ignores click(), so neither the text of the cell nor its edit mark may
        // change.
        f.ApplyCoefficient->click();
        QCOMPARE(f.StringGrid3->cell(1, row::kSpeedCoefficient), before);
        QVERIFY(!f.StringGrid3->isEditedCell(1, row::kSpeedCoefficient));
        QCOMPARE(f.CorrectionTable->cell(1, 1), QString());
        QCOMPARE(LabelOf(f, "CorrectedVerdict")->text(), QString());
    }

    // "Применить коэффициент" fills the cell as an edit and sends nothing; Ctrl+F1 then writes
    // register 50 with Kv′, and the meter's echo ends the mark.
    void applyCoefficient() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.captureAll();
        f.ApplyCoefficient->click();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        QCOMPARE(w.port1->writes.size(), 5);
        QCOMPARE(w.port2->writes.size(), 5);
        const QString cell = f.StringGrid3->cell(1, row::kSpeedCoefficient);
        bool number = false;
        QCOMPARE(QLocale().toFloat(cell, &number), ExpectedCoefficient());
        QVERIFY(number);
        QVERIFY2(cell.size() <= 10, qPrintable(cell));  // the shortest text, not 15 digits
        QVERIFY(f.StringGrid3->isEditedCell(1, row::kSpeedCoefficient));
        // The pointer is used again after the meter's echo, so the test relies on the grid
        // updating this item in place and not putting a new one there.
        const QTableWidgetItem* item = f.StringGrid3->item(row::kSpeedCoefficient, 1);
        QVERIFY(item->toolTip().contains(QStringLiteral("Ctrl+F1")));
        QVERIFY(item->background().style() != Qt::NoBrush);
        // A neighbouring cell is checked too, so that a mark laid on the whole column would be
        // noticed.
        QVERIFY(!f.StringGrid3->isEditedCell(1, row::kDiameter));
        // The suggestion's line says the meter does not hold it yet.
        const QString notWritten = QStringLiteral(" — в прибор не записан");
        QVERIFY2(Suggestion(f).contains(notWritten), qPrintable(Suggestion(f)));
        QCOMPARE(LabelOf(f, "Suggestion")->toolTip(), QStringLiteral("В приборе: Неизвестно"));

        // The write must go through without a message, so the other rows get acceptable values
        // first, with decimal commas as the locale reads them.
        const std::pair<int, const char*> valid[] = {{row::kDiameter, "150"},
                                                     {row::kA, "0,5"},
                                                     {row::kB, "2"},
                                                     {row::kN, "0,25"},
                                                     {row::kLowerSpeedLimit, "10"},
                                                     {row::kDayStart, "3600"},
                                                     {row::kDensity, "1,25"}};
        for (const auto& [r, text] : valid) {
            TypeCell(f, deln::Grid::Parameters, r, QString::fromUtf8(text));
        }
        // Enabled by hand, since this test is about what the command writes and not about when it
        // is offered.
        f.SetItemEnabled(f.N26, true);
        f.N26->trigger();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        // The first five frames are the requests of the captures. Skipping them leaves what the
        // write command sent.
        const QList<QByteArray> writes = w.port1->writes.mid(5);
        const auto at = std::find_if(writes.begin(), writes.end(), [](const QByteArray& frame) {
            return RegisterOf(frame) == 50;
        });
        QVERIFY(at != writes.end());
        QCOMPARE(PayloadOf(*at), Float(ExpectedCoefficient()));
        // Sending is not proof that the meter took the value, so the mark stays until the reply
        // for register 50 comes back.
        QVERIFY(f.StringGrid3->isEditedCell(1, row::kSpeedCoefficient));

        w.port1->inject(Framed(ReplyContent(50, Float(ExpectedCoefficient()))));
        QCoreApplication::processEvents();
        QVERIFY(!f.StringGrid3->isEditedCell(1, row::kSpeedCoefficient));
        QVERIFY(!item->toolTip().contains(QStringLiteral("Ctrl+F1")));
        QVERIFY2(!Suggestion(f).contains(notWritten), qPrintable(Suggestion(f)));
        QCOMPARE(LabelOf(f, "Suggestion")->toolTip(), QString());
        QCOMPARE(item->background().style(), Qt::NoBrush);
    }

    // A coefficient read after the points were taken does not change what they suggest: the
    // suggestion is for the coefficient they were measured with.
    void pointsKeepTheirCoefficient() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.captureAll();
        const QString suggested = Suggestion(f);
        // The record is changed directly, in place of a write and a read. Typing a limit then
        // makes the view work out its results again; without that step an unchanged line would
        // prove nothing.
        f.DeviceRecord.speedCoefficient = ExpectedCoefficient();  // written and read back
        TypeLimit(f, QStringLiteral("5"));
        QCOMPARE(Suggestion(f), suggested);

        f.N24->trigger();
        w.captureAll();  // the same speeds, now with Kv′ in the meter
        const QString prefix = QStringLiteral("Предлагаемый коэффициент скорости: ");
        const float again = QLocale().toFloat(Suggestion(f).mid(prefix.size()));
        // The suggestion multiplies the coefficient in force by the correction, so the same speeds
        // correct twice. Were Factor() 0,9, the first run would suggest 0,9 and this one 0,81. The
        // product is formed in double and rounded to float once.
        QCOMPARE(again, static_cast<float>(static_cast<double>(ExpectedCoefficient()) * Factor()));
    }

    // Every cell shows its value whole at the view's size, the exact value in its tooltip; the
    // headings wrap within their row; no scroll bar.
    void tableShowsWholeValues() {
        ShownWindow w;
        QVERIFY(w.shown);
        TForm1& f = *w.form;
        deln::CaptureConditions stated;
        stated.referenceError = 0.5;  // so that U is shown too
        f.MeterSession().Calibration().SetConditions(stated);
        w.captureAll();
        // The loop below demands text in every cell of the five rows, so all columns must be
        // filled by then; the verdicts in column 8 need a limit.
        f.N23->trigger();
        TypeLimit(f, QStringLiteral("5"));
        const deln::StringGrid& table = *f.CalibrationTable;
        QCOMPARE(table.cell(1, 1), QStringLiteral("0,330"));
        // The cell shows three decimals, while the tooltip shows the stored float widened to
        // double: 0,330 against 0,330000013113022.
        QCOMPARE(table.item(1, 1)->toolTip(),
                 QLocale().toString(static_cast<double>(0.33F), 'g', 15));
        QCOMPARE(table.item(1, 7)->toolTip(), QLocale().toString(0.8559507727622986, 'g', 15));
        QCOMPARE(table.item(1, 0)->toolTip(), QString());  // the point number is whole
        QCOMPARE(table.item(1, 8)->toolTip(), QString());
        for (int r = 1; r <= 5; ++r) {
            for (int c = 0; c < table.columnCount(); ++c) {
                QVERIFY2(
                    !table.cell(c, r).isEmpty() && !table.isCut(c, r),
                    qPrintable(QStringLiteral("%1,%2: %3").arg(c).arg(r).arg(table.cell(c, r))));
            }
        }
        const QFontMetrics metrics(table.font());
        int widths = 0;
        for (int c = 0; c < table.columnCount(); ++c) {
            // Measures the heading as wrapped within the column less 6 pixels of margin; the
            // height of 1000 leaves room for any number of lines. A single word too long to wrap
            // shows up as a width beyond the limit.
            const QRect heading = metrics.boundingRect(QRect(0, 0, table.columnWidth(c) - 6, 1000),
                                                       Qt::TextWordWrap, table.cell(c, 0));
            QVERIFY2(heading.width() <= table.columnWidth(c) - 6 &&
                         heading.height() <= table.rowHeight(0),
                     qPrintable(table.cell(c, 0)));
            widths += table.columnWidth(c);
        }
        QVERIFY(widths <= table.viewport()->width());
        QVERIFY(!table.verticalScrollBar()->isVisible());
        QVERIFY(table.rowViewportPosition(5) + table.rowHeight(5) <= table.viewport()->height());
    }

    // Shown, the axes fit the points with round limits; hidden, they keep their fixed ranges.
    void fittedAxes() {
        ShownWindow w;
        QVERIFY(w.shown);
        TForm1& f = *w.form;
        // Five ticks make four steps of 3, from 0 to 12. These are the fixed ranges, which the
        // view keeps while there are no points.
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), QStringLiteral("0..12/5"));
        QCOMPARE(RangeOf(Axis(f, Qt::Vertical)), QStringLiteral("0..100/5"));
        // Overheats 3,25..6,08 and sensor temperatures 23,13..25,74; speeds 0,33..24,39.
        w.captureAll();
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), QStringLiteral("0..30/7"));
        QCOMPARE(RangeOf(Axis(f, Qt::Vertical)), QStringLiteral("0..30/7"));
        // The analysis puts the device's points at overheats: 3,13..6,08.
        f.N23->trigger();
        // Nine ticks make eight steps of 0,5. The range leaves 0,63 free below 3,13 and 0,42 above
        // 6,08, and half steps need one decimal in the labels.
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), QStringLiteral("2.5..6.5/9"));
        QCOMPARE(Axis(f, Qt::Horizontal)->labelFormat(), QStringLiteral("%.1f"));
        f.N24->trigger();
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), QStringLiteral("0..12/5"));
        QCOMPARE(RangeOf(Axis(f, Qt::Vertical)), QStringLiteral("0..100/5"));

        // This window is never shown, so the same five points must leave its axes alone.
        CalibrationWindow hidden;
        hidden.captureAll();
        QCOMPARE(RangeOf(Axis(*hidden.form, Qt::Horizontal)), QStringLiteral("0..12/5"));
        QCOMPARE(RangeOf(Axis(*hidden.form, Qt::Vertical)), QStringLiteral("0..100/5"));
    }

    // A rectangle dragged over the plot zooms into it, rounded outwards; the read-out follows the
    // zoomed axes; a double click returns to the fit, and so does the right button.
    void zoom() {
        ShownWindow w;
        QVERIFY(w.shown);
        TForm1& f = *w.form;
        w.captureAll();
        // A chart view is a scroll area, and its mouse events arrive at the viewport; sent to the
        // view itself they would miss the handling under test.
        QWidget* plot = f.Chart1->viewport();
        const QPoint from = PlotPixel(f, 0.2, 0.3);
        const QPoint to = PlotPixel(f, 0.5, 0.7);
        // Read before the drag, because zooming changes which values these pixels stand for. On
        // axes of 0 to 30 the corners are near 6 and 21, and 15 and 9: the vertical value falls on
        // the way down, hence the min and max below.
        const QPointF a = ValueAt(f, from);
        const QPointF b = ValueAt(f, to);
        QTest::mousePress(plot, Qt::LeftButton, {}, from);
        QTest::mouseMove(plot, to);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
        for (const auto& [axis, low, high] :
             {std::tuple{Axis(f, Qt::Horizontal), a.x(), b.x()},
              std::tuple{Axis(f, Qt::Vertical), std::min(a.y(), b.y()), std::max(a.y(), b.y())}}) {
            // The fitted span is 30, so a span under 20 shows that a zoom took place, while the
            // limits must still enclose the dragged rectangle.
            QVERIFY2(axis->min() <= low && axis->max() >= high && axis->max() - axis->min() < 20,
                     qPrintable(RangeOf(axis)));
            const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
            // The remainder is the distance to the nearest multiple of the step, so a lower limit
            // of 6 with steps of 2 gives 0. The small tolerance absorbs floating-point error.
            QVERIFY2(std::abs(std::remainder(axis->min(), step)) < step * 1e-9,
                     qPrintable(RangeOf(axis)));
        }
        const QString zoomed = RangeOf(Axis(f, Qt::Horizontal));

        // Worked out anew after the zoom, since labels of another width can shift the plot area.
        const QPoint inside = PlotPixel(f, 0.4, 0.6);
        QTest::mouseMove(plot, inside);
        const QPointF value = ValueAt(f, inside);
        QCOMPARE(f.Label28->text(),
                 QStringLiteral("Значение скорости :") +
                     QLocale().toString(value.y(), 'f', LabelDecimals(Axis(f, Qt::Vertical))));
        QCOMPARE(f.Label27->text(),
                 QStringLiteral("Значение перегрева :") +
                     QLocale().toString(value.x(), 'f', LabelDecimals(Axis(f, Qt::Horizontal))));

        // A click that moved a little is no zoom.
        QTest::mousePress(plot, Qt::LeftButton, {}, inside);
        QTest::mouseMove(plot, inside + QPoint(3, 2));
        QTest::mouseRelease(plot, Qt::LeftButton, {}, inside + QPoint(3, 2));
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), zoomed);

        QTest::mouseDClick(plot, Qt::LeftButton, {}, inside);
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), QStringLiteral("0..30/7"));
        QCOMPARE(RangeOf(Axis(f, Qt::Vertical)), QStringLiteral("0..30/7"));

        // The fit is back, so the same two pixels enclose the same values as before and must give
        // the same zoomed range.
        QTest::mousePress(plot, Qt::LeftButton, {}, from);
        QTest::mouseMove(plot, to);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), zoomed);
        QTest::mouseClick(plot, Qt::RightButton, {}, inside);
        QCOMPARE(RangeOf(Axis(f, Qt::Horizontal)), QStringLiteral("0..30/7"));
    }

    // The view is even: the reference's group ends with its status line, everything lies within
    // the window and apart, the read-out has its dashes before the mouse comes.
    void layout() {
        ShownWindow w;
        QVERIFY(w.shown);
        TForm1& f = *w.form;
        QCOMPARE(f.Label28->text(), QStringLiteral("Значение скорости : —"));
        QCOMPARE(f.Label27->text(), QStringLiteral("Значение перегрева : —"));
        // geometry() counts from a widget's parent, so these checks compare parts that share one.
        // A part nested inside a group would have to be mapped to the central widget first.
        const QRect client = f.centralWidget()->rect();
        QVERIFY(client.height() <= 720);
        QCOMPARE(f.GroupBox1->geometry().right(), f.Edit2->geometry().right());
        QCOMPARE(f.Edit2->geometry().right(), f.CalibrationTable->geometry().right());
        QCOMPARE(f.GroupBox7->geometry().right(), f.CalibrationTable->geometry().right());
        const QList<QWidget*> parts = {f.Chart1,
                                       f.CalibrationTable,
                                       f.PermittedError,
                                       f.CorrectionTable,
                                       f.ApplyCoefficient,
                                       f.GroupBox7,
                                       f.Label27,
                                       f.Label28,
                                       f.GroupBox1,
                                       LabelOf(f, "Suggestion"),
                                       LabelOf(f, "DeviceVerdict"),
                                       LabelOf(f, "CorrectedVerdict"),
                                       LabelOf(f, "RunCaption"),
                                       LabelOf(f, "RuleLabel"),
                                       LabelOf(f, "CaptureStatus"),
                                       f.findChild<QWidget*>(QStringLiteral("DecisionRule"))};
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(parts[i]->isVisible(), qPrintable(parts[i]->objectName()));
            QVERIFY2(client.contains(parts[i]->geometry()), qPrintable(parts[i]->objectName()));
            // Starting after i tests each pair once, 120 pairs for the 16 parts. Rectangles that
            // merely touch do not intersect, so parts may stand edge to edge.
            for (int j = i + 1; j < parts.size(); ++j) {
                QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                         qPrintable(parts[i]->objectName() + " " + parts[j]->objectName()));
            }
        }
        // The reference's composition and parameters side by side, neither over the other.
        QVERIFY(!f.GroupBox6->geometry().intersects(f.GroupBox9->geometry()));
    }
};

// Supplies main() with a QApplication, which the widgets need. The generated file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(CalibrationResultTest)
#include "calibration_result_test.moc"

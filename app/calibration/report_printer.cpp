#include "app/calibration/report_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QChart>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QTextOption>
#include <memory>
#include <stdexcept>

#include "app/calibration/calibration_chart.h"
#include "app/widgets/form_builders.h"
#include "calib/report_html.h"
#include "service/text/texts.h"

namespace deln {

using form::Q;

namespace {

// Draws the report's chart where the document has its image: the chart's own painting on the
// printer's painter, so lines and texts stay vector graphics. Other images are not drawn.
class ChartObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

  public:
    explicit ChartObject(const CalibrationChart& chart)
        : chart_(chart.PageChart(QSizeF(kReportChartWidth, kReportChartHeight))) {
        scene_.addItem(chart_.get());
    }
    ~ChartObject() override { scene_.removeItem(chart_.get()); }

    // The image's size in pixels of the screen, in the units of the device the document is laid
    // out for, as the document's own images are.
    QSizeF intrinsicSize(QTextDocument* doc, int /*posInDocument*/,
                         const QTextFormat& format) override {
        const QTextImageFormat image = format.toImageFormat();
        const QSizeF pixels(image.width() > 0 ? image.width() : kReportChartWidth,
                            image.height() > 0 ? image.height() : kReportChartHeight);
        const QPaintDevice* device = doc->documentLayout()->paintDevice();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (device == nullptr || screen == nullptr) {
            return pixels;
        }
        return {pixels.width() * device->logicalDpiX() / screen->logicalDotsPerInchX(),
                pixels.height() * device->logicalDpiY() / screen->logicalDotsPerInchY()};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* /*doc*/,
                    int /*posInDocument*/, const QTextFormat& format) override {
        if (format.toImageFormat().name() != Q(std::string(kReportChartImage))) {
            return;
        }
        scene_.render(painter, rect, chart_->geometry(), Qt::KeepAspectRatio);
    }

  private:
    QGraphicsScene scene_;
    std::unique_ptr<QChart> chart_;
};

// The report's texts in the window's language.
ReportTranslator ReportTranslation() {
    return [](std::string_view text) { return Tr(text).toStdString(); };
}

}  // namespace

void SaveReportCsv(const QString& path, const CalibrationReport& report,
                   std::string_view decimalSeparator) {
    const std::string csv = ReportCsv(report, decimalSeparator, ReportTranslation());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit()) {
        throw std::runtime_error(Tr(DELN_TR_NOOP("deln", "Отчёт не сохранён в %1: %2"))
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
}

QString ReportDocument(const CalibrationReport& report) {
    return Q(ReportHtml(report, ReportTranslation()));
}

void PrintReport(QPagedPaintDevice& printer, const CalibrationReport& report,
                 const CalibrationChart& chart) {
    QTextDocument document;
    // Lines break between words only: a heading or a number broken inside reads wrong.
    QTextOption wrap = document.defaultTextOption();
    wrap.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(wrap);
    ChartObject chartObject(chart);
    document.documentLayout()->registerHandler(QTextFormat::ImageObject, &chartObject);
    document.setHtml(ReportDocument(report));
    document.print(&printer);
}

}  // namespace deln

#include "report_printer.moc"

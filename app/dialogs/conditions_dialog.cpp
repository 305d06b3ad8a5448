/*
 * Shows a set of capture conditions as text fields and parses them back into values. The
 * constructor writes the numbers with the current decimal separator, and Conditions() reads the
 * fields with that separator over a copy of the initial values. accept() runs Conditions() as its
 * check: a ConversionError keeps the dialog open with the message shown, otherwise the dialog
 * closes and Conditions() parses the fields afresh at each call.
 */
#include "app/dialogs/conditions_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/widgets/form_builders.h"
#include "link/errors.h"
#include "link/numtext.h"
#include "service/text/texts.h"

namespace deln {

namespace {

// Narrowing to float drops digits beyond float precision: 0.10000000149 becomes the float nearest
// to 0.1 before its text is made.
QString Number(double value) {
    return form::Q(FloatToShortestText(static_cast<float>(value), form::DecimalSeparator()));
}

QLineEdit* Field(QFormLayout* layout, const char* name, const char* caption, const QString& text) {
    auto* edit = new QLineEdit(text);
    form::Name(edit, name, Tr(caption));
    layout->addRow(Tr(caption), edit);
    return edit;
}

}  // namespace

ConditionsDialog::ConditionsDialog(const CaptureConditions& conditions, QWidget* parent)
    : QDialog(parent), initial_(conditions) {
    setObjectName(QStringLiteral("ConditionsDialog"));
    setWindowTitle(Tr(DELN_TR_NOOP("deln", "Условия калибровки")));
    auto* fields = new QFormLayout;
    settlingTime =
        Field(fields, "SettlingTime", capture_text::kSettlingTime, Number(conditions.settlingTime));
    settlingTolerance = Field(fields, "SettlingTolerance", capture_text::kSettlingTolerance,
                              Number(conditions.settlingTolerance));
    readings =
        Field(fields, "Readings", capture_text::kReadings, QString::number(conditions.readings));
    // A missing reference error is an empty field, not a zero; the placeholder then says that it
    // is not set.
    referenceError =
        Field(fields, "ReferenceError", capture_text::kReferenceError,
              conditions.referenceError ? Number(*conditions.referenceError) : QString());
    referenceError->setPlaceholderText(Tr(DELN_TR_NOOP("deln", "не задана")));
    message = new QLabel;
    form::Name(message, "ConditionsMessage");
    message->setStyleSheet(QStringLiteral("color: #B00000"));
    message->setWordWrap(true);
    message->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConditionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ConditionsDialog::reject);
    // The widgets were made without a parent; installing this layout and adding the field rows to
    // it makes the dialog their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(message);
    layout->addWidget(buttons);
}

CaptureConditions ConditionsDialog::Conditions() const {
    const std::string separator = form::DecimalSeparator();
    const auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    // Starting from the initial conditions keeps any member that has no field here.
    CaptureConditions c = initial_;
    // The order of these calls decides which field is reported when several are bad.
    c.settlingTime = ParseSettlingTime(text(settlingTime), separator);
    c.settlingTolerance = ParseSettlingTolerance(text(settlingTolerance), separator);
    c.readings = ParseReadings(text(readings));
    c.referenceError = ParseReferenceError(text(referenceError), separator);
    return c;
}

void ConditionsDialog::accept() {
    // Parsed just for the exception. Errors of other types pass through to the caller.
    try {
        (void)Conditions();
    } catch (const ConversionError& e) {
        message->setText(TrError(e));
        message->show();
        return;
    }
    QDialog::accept();
}

}  // namespace deln

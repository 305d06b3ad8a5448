#include "app/dialogs/about_window.h"

#include <QFrame>
#include <QLabel>
#include <QVersionNumber>

#include "app/widgets/fonts.h"
#include "app/widgets/form_builders.h"

using deln::form::Label;

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form2"));
    setAccessibleName(QStringLiteral("Form2"));
    setWindowTitle(tr("О программе ..."));
    setModal(true);
    setFixedSize(283, 116);
    setFont(deln::WindowFont());

    // The labels are wider than for an 8-point MS Sans Serif, so the Cyrillic sans fonts of
    // Linux fit.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 281, 89);
    // Raised outside, lowered inside.
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setLineWidth(1);

    QFont big = font();
    big.setPixelSize(19);  // 14 points
    big.setBold(true);
    big.setItalic(true);
    Label1 = Label(Panel1, "Label1", {12, 16, 260, 24}, tr("Настройка параметров"));
    Label1->setFont(big);
    Label5 = Label(Panel1, "Label5", {58, 48, 165, 24}, tr("ДЕЛН 4020-Ех"));
    Label5->setFont(big);
    // The build's version, as the package and --version carry it; shown as major.minor.
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(DELN_VERSION));
    Label2 = Label(Panel1, "Label2", {206, 68, 70, 13},
                   tr("Версия %1.%2").arg(version.majorVersion()).arg(version.minorVersion()));
    Label3 = Label(this, "Label3", {8, 96, 115, 13}, tr("Страница проекта"));
    Label4 = Label(this, "Label4", {130, 96, 150, 13}, tr("Поддержка: см. README"));
}

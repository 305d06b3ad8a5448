// "Сохранить конфигурацию ...", "Загрузить конфигурацию ..." and "Сравнить с прибором ..." in the
// window, against an in-memory meter that answers as the simulated meter does: what a load puts
// into the cells and what Ctrl+F1 then writes, the marks of a comparison and its list, refused
// files, and the commands before anything was read.
//
// With DELN_SCREENSHOT_DIR set, the comparison list is saved there as config-comparison.png and
// the window with the marked cells as config-marks.png.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/dialogs/configuration_files.h"
#include "cyrillic.h"
#include "link/registers.h"
#include "meter_window.h"
#include "service/text/languages.h"
#include "sim/meter.h"
#include "support.h"

using testing_support::Window;

namespace {

namespace row = deln::param_row;

// The rows Ctrl+F1 writes.
constexpr int kWrittenRows[] = {
    row::kDiameter, row::kSpeedCoefficient, row::kA,       row::kB,
    row::kN,        row::kDayStart,         row::kDensity, row::kLowerSpeedLimit};

const QString kExample = QStringLiteral(DELN_EXAMPLE_CONFIGURATION);

// A window whose device port is wired to a simulated meter's register bank, with the file
// chooser and the comparison list answered by the test.
struct MeterWindow : testing_support::MeterWindow {
    MeterWindow() {
        deln::ConfigurationFiles& files = form->ConfigFiles();
        files.SetPathChooser([this](deln::ConfigCommand, const QString& suggested) {
            ++asked;
            this->suggested = suggested;
            return path;
        });
        files.SetListPresenter([this](QDialog& list) {
            auto* table = list.findChild<QTableWidget*>(QStringLiteral("Differences"));
            listed.clear();
            for (int r = 0; table != nullptr && r < table->rowCount(); ++r) {
                listed << QStringList{table->item(r, 0)->text(), table->item(r, 1)->text(),
                                      table->item(r, 2)->text()};
            }
            Screenshot(list, *form);
        });
    }

    static void Screenshot(QDialog& list, TForm1& window) {
        const QDir dir(qEnvironmentVariable("DELN_SCREENSHOT_DIR"));
        if (qEnvironmentVariableIsEmpty("DELN_SCREENSHOT_DIR")) {
            return;
        }
        window.show();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.grab().save(dir.filePath(QStringLiteral("config-comparison.png"))));
        QVERIFY(window.grab().save(dir.filePath(QStringLiteral("config-marks.png"))));
    }

    QString path;       // the file the chooser names; empty: cancelled
    QString suggested;  // the name it was offered
    int asked = 0;
    QList<QStringList> listed;  // the comparison list's rows
};

QStringList Column(const deln::StringGrid& grid, int column, std::initializer_list<int> rows) {
    QStringList out;
    for (int r : rows) {
        out << grid.cell(column, r);
    }
    return out;
}

// Every cell of a grid's value column that carries a mark.
QList<int> MarkedRows(const deln::StringGrid& grid) {
    QList<int> out;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (!grid.cellMark(1, r).isEmpty()) {
            out << r;
        }
    }
    return out;
}

QStringList Values(const deln::StringGrid& grid) {
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r) {
        out << grid.cell(1, r);
    }
    return out;
}

// The example document with one value replaced, or taken out where `value` is undefined.
QByteArray ExampleWith(const QString& section, const QString& key, const QJsonValue& value) {
    QFile file(kExample);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject part = root[section].toObject();
    QJsonObject entry = part[key].toObject();
    if (value.isUndefined()) {
        entry.remove(QStringLiteral("value"));
    } else {
        entry[QStringLiteral("value")] = value;
    }
    part[key] = entry;
    root[section] = part;
    return QJsonDocument(root).toJson();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class ConfigFilesTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // In English: the refusal before a read, the comparison's list and marks, a load's message
    // and the refusals of a file out of range and of one that is no JSON say nothing in Russian.
    void inEnglish() {
        QCOMPARE(deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::English),
                 QStringList());
        const auto russianAgain = qScopeGuard([] {
            deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::Russian);
        });
        MeterWindow w;
        TForm1& f = *w.form;
        QStringList found;
        f.ConfigFiles().SetListPresenter(
            [&found](QDialog& list) { found << cyrillic::CyrillicTexts(list); });
        QTemporaryDir dir;
        w.path = dir.filePath(QStringLiteral("a.json"));
        f.CompareConfigItem->trigger();  // nothing read yet

        w.read();
        QVERIFY(WriteFile(w.path, ExampleWith(QStringLiteral("parameters"),
                                              QStringLiteral("pipeDiameter"), 150)));
        f.CompareConfigItem->trigger();
        QVERIFY(!MarkedRows(*f.StringGrid3).isEmpty());
        found << cyrillic::CyrillicTexts(f);
        f.LoadConfigItem->trigger();
        QVERIFY(WriteFile(w.path, ExampleWith(QStringLiteral("parameters"),
                                              QStringLiteral("pipeDiameter"), 70000)));
        f.LoadConfigItem->trigger();
        QVERIFY(WriteFile(w.path, "{"));
        f.LoadConfigItem->trigger();

        QCOMPARE(w.messages.size(), 4);
        for (const QString& m : w.messages) {
            if (cyrillic::HasCyrillic(m)) {
                found << QStringLiteral("message: ") + m;
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // "Файл" shows in the main view with the configuration items, the journal and "Выход"; the
    // report's items wait for --calibration.
    void fileMenu() {
        Window w;
        TForm1& f = *w.form;
        QVERIFY(f.N1->isVisible());
        QStringList shown;
        for (QAction* a : f.N1->menu()->actions()) {
            if (a->isVisible() && !a->isSeparator()) {
                shown << a->text();
            }
        }
        QCOMPARE(shown,
                 QStringList({"Сохранить конфигурацию ...", "Загрузить конфигурацию ...",
                              "Сравнить с прибором ...", "Журнал ...", "Тренд ...", "Выход"}));
        f.ShowCalibrationView();
        for (QAction* item : {f.SaveConfigItem, f.LoadConfigItem, f.CompareConfigItem}) {
            QVERIFY(item->isVisible());
        }
    }

    // Load: the file's written parameters go into the cells as edited texts, nothing goes out,
    // and a summary names what changes. Ctrl+F1 then writes the file's values to the meter, and
    // the meter's echoes end the marks.
    void loadThenWrite() {
        MeterWindow w;
        TForm1& f = *w.form;
        w.read();
        QVERIFY(f.ConfigFiles().MeterRead());
        const qsizetype written = w.port1->writes.size();
        const QStringList readOnly = Column(*f.StringGrid3, 1, {1, 2, 3, 4, 11});
        const QStringList composition = Values(*f.StringGrid1);

        w.path = kExample;
        f.LoadConfigItem->trigger();
        QCOMPARE(w.port1->writes.size(), written);
        QCOMPARE(Column(*f.StringGrid3, 1, {5, 6, 7, 8, 9, 10, 12, 13}),
                 QStringList({"200", "1,05", "0,1", "1,2", "98,2", "7200", "0,7168", "0,3"}));
        QCOMPARE(MarkedRows(*f.StringGrid3),
                 QList<int>(std::begin(kWrittenRows), std::end(kWrittenRows)));
        QCOMPARE(Column(*f.StringGrid3, 1, {1, 2, 3, 4, 11}), readOnly);
        QCOMPARE(Values(*f.StringGrid1), composition);
        QCOMPARE(w.messages,
                 QStringList{QStringLiteral("Параметры из файла %1 внесены в таблицу; в прибор их "
                                            "записывает Ctrl+F1.\n\n"
                                            "Коеф скорости: 1 → 1,05\n"
                                            "A: 1,25 → 0,1\n"
                                            "B: 0,85 → 1,2\n"
                                            "N: 0,55 → 98,2\n"
                                            "Начало сут: 36000 → 7200\n"
                                            "Плотность: 1,205 → 0,7168")
                                 .arg(kExample)});

        f.N26->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w.messages.size(), 1);
        const deln::sim::RegisterBank& b = w.meter.Bank();
        QCOMPARE(static_cast<int>(b.pipeDiameter), 200);
        QCOMPARE(b.speedCoefficient, 1.05f);
        QCOMPARE(b.coefficients, (std::array<float, 3>{0.1f, 1.2f, 98.2f}));
        QCOMPARE(b.dayStart, 7200);
        QCOMPARE(b.density, 0.7168f);
        QCOMPARE(b.lowerSpeedLimit, 0.3f);
        QCOMPARE(MarkedRows(*f.StringGrid3), QList<int>{});
    }

    // Save after a read: the name offered, and a file that loads back with no change.
    void saveAndLoadBack() {
        MeterWindow w;
        TForm1& f = *w.form;
        w.read();
        QTemporaryDir dir;
        w.path = dir.filePath(QStringLiteral("a.json"));
        f.SaveConfigItem->trigger();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        QVERIFY2(QRegularExpression(QStringLiteral("^deln-4711-\\d{4}-\\d\\d-\\d\\d\\.json$"))
                     .match(w.suggested)
                     .hasMatch(),
                 qPrintable(w.suggested));
        QFile file(w.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject meter = QJsonDocument::fromJson(file.readAll())["meter"].toObject();
        QCOMPARE(meter["serialNumber"].toInt(), 4711);
        QCOMPARE(meter["version"].toString(), QStringLiteral("3.2"));

        f.LoadConfigItem->trigger();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].endsWith(
                     QStringLiteral("Значения в файле совпадают со считанными из прибора")),
                 qPrintable(w.messages[0]));

        // A folder that does not exist: the message names the path.
        w.messages.clear();
        w.path = dir.filePath(QStringLiteral("missing/b.json"));
        f.SaveConfigItem->trigger();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].startsWith(
                     QStringLiteral("Конфигурация не сохранена в %1: ").arg(w.path)),
                 qPrintable(w.messages[0]));
        QVERIFY(!QFile::exists(w.path));
    }

    // Compare: the list names each difference with the file's and the meter's value, the same
    // cells are marked, a later comparison replaces the marks, and F1 clears them.
    void compareMarksAndLists() {
        MeterWindow w;
        TForm1& f = *w.form;
        f.ShowCalibrationView();
        w.read();
        QTemporaryDir dir;
        w.path = dir.filePath(QStringLiteral("a.json"));
        f.SaveConfigItem->trigger();
        QFile saved(w.path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(saved.readAll()).object();
        saved.close();
        const auto set = [&root](const char* section, const char* key, double value) {
            QJsonObject part = root[section].toObject();
            QJsonObject entry = part[key].toObject();
            entry["value"] = value;
            part[key] = entry;
            root[section] = part;
        };
        set("parameters", "pipeDiameter", 150);
        set("parameters", "coefficientB", 0.9);
        set("readOnly", "pressure", 1.2);
        set("composition", "methane", 3.5);
        const QString other = dir.filePath(QStringLiteral("b.json"));
        QVERIFY(WriteFile(other, QJsonDocument(root).toJson()));
        const QStringList parameters = Values(*f.StringGrid3);

        w.path = other;
        f.CompareConfigItem->trigger();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        QCOMPARE(w.listed, (QList<QStringList>{{"Давление", "1,2", "1,013"},
                                               {"Диаметр", "150", "200"},
                                               {"B", "0,9", "0,85"},
                                               {"Метан, %", "3,5", "1,5"}}));
        QCOMPARE(MarkedRows(*f.StringGrid3), (QList<int>{row::kPressure, row::kDiameter, row::kB}));
        QCOMPARE(MarkedRows(*f.StringGrid1), QList<int>{2});
        QCOMPARE(f.StringGrid3->cellMark(1, row::kDiameter), QStringLiteral("В файле: 150"));
        QCOMPARE(Values(*f.StringGrid3), parameters);  // the meter's values stay in the cells

        // The meter's own file: no difference, no list, no mark left.
        w.listed.clear();
        w.path = dir.filePath(QStringLiteral("a.json"));
        f.CompareConfigItem->trigger();
        QCOMPARE(
            w.messages,
            QStringList{QStringLiteral("Значения в файле совпадают со считанными из прибора")});
        QVERIFY(w.listed.isEmpty());
        QCOMPARE(MarkedRows(*f.StringGrid3), QList<int>{});
        QCOMPARE(MarkedRows(*f.StringGrid1), QList<int>{});

        w.path = other;
        f.CompareConfigItem->trigger();
        QCOMPARE(MarkedRows(*f.StringGrid3).size(), 3);
        w.read();
        QCOMPARE(MarkedRows(*f.StringGrid3), QList<int>{});
        QCOMPARE(MarkedRows(*f.StringGrid1), QList<int>{});
    }

    // A file that is refused gets its message, for loading and comparing alike, and changes no
    // cell, marks none and sends nothing.
    void refusedFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");  // %1: the file
        QTest::newRow("not JSON")
            << QByteArray("{ \"format\": ")
            << QStringLiteral("Файл %1 не является файлом JSON: ошибка в строке 1, позиции 13");
        QTest::newRow("another format")
            << QByteArray(R"({"format": "report", "formatVersion": 1})")
            << QStringLiteral("Файл %1 не является файлом конфигурации прибора: формат «report»");
        QTest::newRow("newer version")
            << QByteArray(R"({"format": "deln-setup-configuration", "formatVersion": 2})")
            << QStringLiteral(
                   "Файл %1 записан более новой версией программы: версия формата 2, "
                   "эта программа читает версию 1");
        QTest::newRow("diameter out of range")
            << ExampleWith("parameters", "pipeDiameter", 0)
            << QStringLiteral(
                   "В файле %1 значение «parameters.pipeDiameter.value» вне допустимых "
                   "пределов: допускается 1–65535");
        QTest::newRow("density as text")
            << ExampleWith("parameters", "density", "0,7")
            << QStringLiteral("В файле %1 значение «parameters.density.value» должно быть числом");
        QTest::newRow("methane missing")
            << ExampleWith("composition", "methane", QJsonValue(QJsonValue::Undefined))
            << QStringLiteral("В файле %1 нет значения «composition.methane.value»");
    }
    void refusedFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.json"));
        QVERIFY(WriteFile(path, content));
        for (QAction* TForm1::*item : {&TForm1::LoadConfigItem, &TForm1::CompareConfigItem}) {
            MeterWindow w;
            TForm1& f = *w.form;
            w.read();
            const QStringList parameters = Values(*f.StringGrid3);
            const QStringList composition = Values(*f.StringGrid1);
            const qsizetype written = w.port1->writes.size();
            w.path = path;
            (f.*item)->trigger();
            QCOMPARE(w.messages, QStringList{message.arg(path)});
            QCOMPARE(Values(*f.StringGrid3), parameters);
            QCOMPARE(Values(*f.StringGrid1), composition);
            QCOMPARE(MarkedRows(*f.StringGrid3), QList<int>{});
            QCOMPARE(w.port1->writes.size(), written);
            QVERIFY(w.listed.isEmpty());
        }
    }

    // A file that cannot be read.
    void unreadableFile() {
        MeterWindow w;
        w.read();
        w.path = QStringLiteral("/nonexistent/a.json");
        w.form->LoadConfigItem->trigger();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].startsWith(
                     QStringLiteral("Файл /nonexistent/a.json не открывается для чтения: ")),
                 qPrintable(w.messages[0]));
    }

    // Nothing read: before any F1, after F1 to a meter that does not answer, and after the
    // device view was emptied. Each command says so and asks for no file.
    void nothingRead_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("no F1") << QString();
        QTest::newRow("meter silent") << QStringLiteral("silent");
        QTest::newRow("view emptied") << QStringLiteral("emptied");
    }
    void nothingRead() {
        QFETCH(QString, before);
        MeterWindow w;
        TForm1& f = *w.form;
        if (before == "silent") {
            w.silent = true;
            w.read();
            QVERIFY(!w.port1->writes.isEmpty());
        } else if (before == "emptied") {
            w.read();
            QVERIFY(f.ConfigFiles().MeterRead());
            f.N21->trigger();
        }
        QVERIFY(!f.ConfigFiles().MeterRead());
        w.path = kExample;
        const QStringList parameters = Values(*f.StringGrid3);
        f.SaveConfigItem->trigger();
        f.LoadConfigItem->trigger();
        f.CompareConfigItem->trigger();
        QCOMPARE(w.messages,
                 QStringList({"Конфигурация не сохранена: данные из прибора ещё не считаны",
                              "Конфигурация не загружена: данные из прибора ещё не считаны",
                              "Сравнение не выполнено: данные из прибора ещё не считаны"}));
        QCOMPARE(w.asked, 0);
        QCOMPARE(Values(*f.StringGrid3), parameters);
    }

    // A file dialog closed without a choice does nothing.
    void cancelled() {
        MeterWindow w;
        TForm1& f = *w.form;
        w.read();
        const QStringList parameters = Values(*f.StringGrid3);
        for (QAction* item : {f.SaveConfigItem, f.LoadConfigItem, f.CompareConfigItem}) {
            item->trigger();
        }
        QCOMPARE(w.asked, 3);
        QVERIFY(w.messages.isEmpty());
        QCOMPARE(Values(*f.StringGrid3), parameters);
        QCOMPARE(MarkedRows(*f.StringGrid3), QList<int>{});
    }
};

QTEST_MAIN(ConfigFilesTest)
#include "config_files_test.moc"

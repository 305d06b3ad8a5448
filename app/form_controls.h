#pragma once

// The main window's controls and menu items under their form names. TForm1 builds them
// (BuildControls, BuildMenu, BuildCalibrationWidgets) and keeps them as its own members through
// this base, so every name stays where the form has it: form->Edit12, form->N18.

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QAction;
class QChartView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QMenuBar;
class QProgressBar;
class QPushButton;
QT_END_NAMESPACE

namespace deln {
class ComLed;
class StringGrid;
class UpDown;
}  // namespace deln

struct TForm1Controls {
    // --- Controls (object names as here)
    deln::ComLed* ComLed1;
    deln::ComLed* ComLed2;
    deln::ComLed* ComLed5;
    deln::ComLed* ComLed6;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QGroupBox* GroupBox1;           // reference meter: its whole group, caption = identity
    QGroupBox* GroupBox2;           // device: its whole group, caption = identity
    QGroupBox* GroupBox3;           // device: last point
    QGroupBox* GroupBox4;           // device: clock
    QGroupBox* GroupBox5;           // reference meter: clock
    QGroupBox* GroupBox6;           // reference meter: composition
    QGroupBox* GroupBox7;           // device: composition (shown with --calibration)
    QGroupBox* GroupBox8;           // device: parameters
    QGroupBox* GroupBox9;           // reference meter: parameters
    QGroupBox* GroupBox10;          // reference meter: last point
    QGroupBox* GroupBox11;          // device number and "Цикл"
    QGroupBox* GroupBox12;          // device: current flows
    QLabel* Label1;                 // reference group: blank
    QLabel* Label2;                 // device group: blank
    QLabel* Label3;                 // reference clock: "чч : мм : сс"
    QLabel* Label4;                 // reference clock: "дд : мм : гг"
    QLabel* Label5;                 // reference last point: "Скорость"
    QLabel* Label6;                 // reference last point: "Перегрев"
    QLabel* Label7;                 // flows: "Обьемный"
    QLabel* Label8;                 // flows: "Суточный "
    QLabel* Label9;                 // flows: "Месячный"
    QLabel* Label21;                // device last point: "Скорость"
    QLabel* Label26;                // device last point: "Перегрев"
    QLabel* Label27 = nullptr;      // chart read-out: the overheat under the mouse
    QLabel* Label28 = nullptr;      // chart read-out: the speed under the mouse
    QLabel* Label29;                // device clock: "чч : мм : сс"
    QLabel* Label30;                // device clock: "дд : мм : гг"
    QLineEdit* Edit3;               // reference clock: hours
    QLineEdit* Edit4;               // minutes
    QLineEdit* Edit5;               // seconds
    QLineEdit* Edit6;               // month
    QLineEdit* Edit8;               // day
    QLineEdit* Edit9;               // year
    QLineEdit* Edit7;               // device last point: speed
    QLineEdit* Edit10;              // reference last point: speed
    QLineEdit* Edit11;              // reference last point: overheat
    QLineEdit* Edit12;              // device number
    QLineEdit* Edit13;              // flows: volume
    QLineEdit* Edit14;              // daily
    QLineEdit* Edit15;              // monthly
    QLineEdit* Edit22;              // device last point: overheat
    QLineEdit* Edit23;              // device clock: hours
    QLineEdit* Edit24;              // minutes
    QLineEdit* Edit25;              // seconds
    QLineEdit* Edit26;              // day
    QLineEdit* Edit28;              // month
    QLineEdit* Edit29;              // year
    deln::StringGrid* StringGrid1;  // device composition
    deln::StringGrid* StringGrid2;  // reference composition
    deln::StringGrid* StringGrid3;  // device parameters
    deln::StringGrid* StringGrid4;  // reference parameters
    QProgressBar* ProgressBar1;
    QProgressBar* ProgressBar3;
    QPushButton* Button1;
    QPushButton* StopButton;  // "Стоп", beside the device's status line while a pass runs
    QCheckBox* CheckBox1;
    deln::UpDown* UpDown1;
    // Built when first needed (BuildCalibrationWidgets); null until then.
    QChartView* Chart1 = nullptr;
    QLineSeries* Series1 = nullptr;                // reference points
    QLineSeries* Series2 = nullptr;                // device points, then the comparison points
    QLineSeries* Series3 = nullptr;                // the model curve
    QLineSeries* Series4 = nullptr;                // only ever cleared
    deln::StringGrid* CalibrationTable = nullptr;  // the captured points, shown with --calibration
    QLineEdit* PermittedError = nullptr;      // "Допускаемая погрешность, %"
    QPushButton* ApplyCoefficient = nullptr;  // "Применить коэффициент"
    deln::StringGrid* CorrectionTable = nullptr;  // deviations after the suggested coefficient
    // --- Main menu MainMenu1
    QMenuBar* MainMenu1;
    QAction* N1;              // Файл
    QAction* N2;              // Печатать ...: the calibration report (--calibration)
    QAction* N3;              // separator
    QAction* N4;              // Выход
    QAction* SaveReportItem;  // Сохранить отчёт ... (--calibration)
    QAction* N5;              // Калибровка (hidden)
    QAction* N6;              // Исходные данные
    QAction* N19;             // Считать точку n из 5 (Ctrl+G): capture a point
    QAction* N7;              // Калибровать: enabled after the fifth point
    QAction* N23;             // Сравнительный анализ (Ctrl+E)
    QAction* N25;             // separator
    QAction* N24;             // Калибровать прибор: start the calibration afresh
    QAction* N11;             // Связь
    QAction* N12;             // Эталонный прибор (hidden)
    QAction* N14;             // reference port settings
    QAction* N17;  // Считать начальные данные (F2): read the reference meter
    QAction* N22;  // Разорвать связь: empty the reference view
    QAction* N13;  // Прибор
    QAction* N15;  // device port settings
    QAction* N18;  // Считать  данные (F1): read the device
    QAction* N26;  // Записать  в прибор (Ctrl+F1): write the parameters and the clock
    QAction* N21;       // Разорвать связь: empty the device view
    QAction* ScanItem;  // Поиск приборов ...: the meters on the device line
    QAction* N16;  // Установить соединение с приборами (Ctrl+C), hidden
    QAction* N20;  // Разорвать соединение с приборами, hidden
    QAction* N8;   // О программе ...
    // In "Файл", before its separator
    QAction* SaveConfigItem;     // Сохранить конфигурацию ...
    QAction* LoadConfigItem;     // Загрузить конфигурацию ...
    QAction* CompareConfigItem;  // Сравнить с прибором ...
    QAction* JournalItem;        // Журнал ...
    QAction* ConditionsItem;  // Условия калибровки ..., in "Калибровка"
    QAction* AsLeftItem;  // Калибровка после регулировки, in "Калибровка"
    QAction* TrendItem;  // Тренд ..., in "Файл"
};

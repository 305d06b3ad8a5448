<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>TForm1</name>
    <message>
        <source>Запрос не отправлен: недопустимая длина данных %1</source>
        <translation>Request not sent: invalid data length %1</translation>
    </message>
    <message>
        <source>Запрос не отправлен: порт не задан</source>
        <translation>Request not sent: no port given</translation>
    </message>
    <message>
        <source>Эталонный прибор</source>
        <translation>Reference meter</translation>
    </message>
    <message>
        <source>Сохранить отчёт</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>   Настройка параметров  ДЕЛН 4020 Ex</source>
        <translation>   DELN 4020 Ex Parameter Setup</translation>
    </message>
    <message>
        <source>Проверочный запрос</source>
        <translation>Test request</translation>
    </message>
    <message>
        <source>Вызаваемый прибор</source>
        <translation>Device number</translation>
    </message>
    <message>
        <source>Номер прибора</source>
        <translation>Device number</translation>
    </message>
    <message>
        <source>Цикл</source>
        <translation>Poll</translation>
    </message>
    <message>
        <source>Текущие расходы</source>
        <translation>Current flows</translation>
    </message>
    <message>
        <source>Обьемный</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Суточный </source>
        <translation>Daily </translation>
    </message>
    <message>
        <source>Месячный</source>
        <translation>Monthly</translation>
    </message>
    <message>
        <source>Текущие расходы, обьемный</source>
        <translation>Current flows, volume</translation>
    </message>
    <message>
        <source>Текущие расходы, суточный</source>
        <translation>Current flows, daily</translation>
    </message>
    <message>
        <source>Текущие расходы, месячный</source>
        <translation>Current flows, monthly</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Печатать ...</source>
        <translation>Print ...</translation>
    </message>
    <message>
        <source>Сохранить отчёт ...</source>
        <translation>Save report ...</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Калибровка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Исходные данные</source>
        <translation>Source data</translation>
    </message>
    <message>
        <source>Калибровать</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>Сравнительный анализ</source>
        <translation>Comparative analysis</translation>
    </message>
    <message>
        <source>Калибровать прибор</source>
        <translation>Calibrate device</translation>
    </message>
    <message>
        <source>Связь</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Параметры связи</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>Считать начальные данные</source>
        <translation>Read initial data</translation>
    </message>
    <message>
        <source>Разорвать связь</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Считать  данные</source>
        <translation>Read data</translation>
    </message>
    <message>
        <source>Записать  в прибор</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>Установить соединение с приборами</source>
        <translation>Connect to both meters</translation>
    </message>
    <message>
        <source>Разорвать соединение с приборами </source>
        <translation>Disconnect both meters </translation>
    </message>
    <message>
        <source>О программе ...</source>
        <translation>About ...</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию ...</source>
        <translation>Save configuration ...</translation>
    </message>
    <message>
        <source>Загрузить конфигурацию ...</source>
        <translation>Load configuration ...</translation>
    </message>
    <message>
        <source>Сравнить с прибором ...</source>
        <translation>Compare with device ...</translation>
    </message>
    <message>
        <source>Поиск приборов ...</source>
        <translation>Find meters ...</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Остановить обмен</source>
        <translation>Stop the exchange</translation>
    </message>
    <message>
        <source>Журнал ...</source>
        <translation>Journal ...</translation>
    </message>
    <message>
        <source>Условия калибровки ...</source>
        <translation>Calibration conditions ...</translation>
    </message>
    <message>
        <source>Калибровка после регулировки</source>
        <translation>Calibration after adjustment</translation>
    </message>
    <message>
        <source>Тренд ...</source>
        <translation>Trend ...</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>О программе ...</source>
        <translation>About ...</translation>
    </message>
    <message>
        <source>Настройка параметров</source>
        <translation>Parameter Setup</translation>
    </message>
    <message>
        <source>ДЕЛН 4020-Ех</source>
        <translation>DELN 4020-Ex</translation>
    </message>
    <message>
        <source>Версия %1.%2</source>
        <translation>Version %1.%2</translation>
    </message>
    <message>
        <source>Страница проекта</source>
        <translation>Project page</translation>
    </message>
    <message>
        <source>Поддержка: см. README</source>
        <translation>Support: see README</translation>
    </message>
</context>
<context>
    <name>deln</name>
    <message>
        <source>Перегрев в градусах цельсия</source>
        <translation>Overheat, °C</translation>
    </message>
    <message>
        <source>Скорость в м/с</source>
        <translation>Speed, m/s</translation>
    </message>
    <message>
        <source>График калибровки</source>
        <translation>Calibration chart</translation>
    </message>
    <message>
        <source>Значение скорости :</source>
        <translation>Speed :</translation>
    </message>
    <message>
        <source>Значение перегрева :</source>
        <translation>Overheat :</translation>
    </message>
    <message>
        <source>Точки калибровки</source>
        <translation>Calibration points</translation>
    </message>
    <message>
        <source>Поверяемый прибор :ДЕЛН4.020-Ex №%1 версия %2.%3</source>
        <translation>Device under test: DELN4.020-Ex No. %1 version %2.%3</translation>
    </message>
    <message>
        <source>Эталонный прибор :ДЕЛН4.020-Ex №%1 версия %2.%3</source>
        <translation>Reference meter: DELN4.020-Ex No. %1 version %2.%3</translation>
    </message>
    <message>
        <source>Настройка ДЕЛН 4020-Ех</source>
        <translation>DELN 4020-Ex Setup</translation>
    </message>
    <message>
        <source>не найдены переводы: %1</source>
        <translation>translations not found: %1</translation>
    </message>
    <message>
        <source>целое число</source>
        <translation>whole number</translation>
    </message>
    <message>
        <source>больше %1</source>
        <translation>above %1</translation>
    </message>
    <message>
        <source>не более %1</source>
        <translation>at most %1</translation>
    </message>
    <message>
        <source>%1 — доля в составе газа, % по объёму, сумма всех долей не более %2</source>
        <translation>%1 — share in the gas, % by volume, all shares together at most %2</translation>
    </message>
    <message>
        <source>Прибор  не подключен </source>
        <translation>Device not connected </translation>
    </message>
    <message>
        <source>Поверяемый прибор  не подключен </source>
        <translation>Device under test not connected </translation>
    </message>
    <message>
        <source>приборе</source>
        <translation>the device</translation>
    </message>
    <message>
        <source>Состав газа</source>
        <translation>Gas composition</translation>
    </message>
    <message>
        <source>Параметры прибора</source>
        <translation>Device parameters</translation>
    </message>
    <message>
        <source>Последняя точка, скорость</source>
        <translation>Last point, speed</translation>
    </message>
    <message>
        <source>Последняя точка, перегрев</source>
        <translation>Last point, overheat</translation>
    </message>
    <message>
        <source>Передача в прибор</source>
        <translation>Sending to the device</translation>
    </message>
    <message>
        <source>Приём от прибора</source>
        <translation>Receiving from the device</translation>
    </message>
    <message>
        <source>Чтение данных</source>
        <translation>Reading data</translation>
    </message>
    <message>
        <source>Состояние связи</source>
        <translation>Link status</translation>
    </message>
    <message>
        <source>Эталонный прибор  не подключен </source>
        <translation>Reference meter not connected </translation>
    </message>
    <message>
        <source>эталонном приборе</source>
        <translation>the reference meter</translation>
    </message>
    <message>
        <source>Состав газа эталонного прибора</source>
        <translation>Reference meter gas composition</translation>
    </message>
    <message>
        <source>Параметры эталонного прибора</source>
        <translation>Reference meter parameters</translation>
    </message>
    <message>
        <source>Последняя точка эталона, скорость</source>
        <translation>Reference last point, speed</translation>
    </message>
    <message>
        <source>Последняя точка эталона, перегрев</source>
        <translation>Reference last point, overheat</translation>
    </message>
    <message>
        <source>Передача в эталонный прибор</source>
        <translation>Sending to the reference meter</translation>
    </message>
    <message>
        <source>Приём от эталонного прибора</source>
        <translation>Receiving from the reference meter</translation>
    </message>
    <message>
        <source>Чтение данных эталонного прибора</source>
        <translation>Reading the reference meter</translation>
    </message>
    <message>
        <source>Состояние связи с эталонным прибором</source>
        <translation>Reference meter link status</translation>
    </message>
    <message>
        <source>Время в приборе</source>
        <translation>Device clock</translation>
    </message>
    <message>
        <source>чч : мм : сс</source>
        <translation>hh : mm : ss</translation>
    </message>
    <message>
        <source>дд : мм : гг</source>
        <translation>dd : mm : yy</translation>
    </message>
    <message>
        <source>часы</source>
        <translation>hours</translation>
    </message>
    <message>
        <source>минуты</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>секунды</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>день</source>
        <translation>day</translation>
    </message>
    <message>
        <source>месяц</source>
        <translation>month</translation>
    </message>
    <message>
        <source>год</source>
        <translation>year</translation>
    </message>
    <message>
        <source>Время в %1, %2</source>
        <translation>Time in %1, %2</translation>
    </message>
    <message>
        <source>Последняя точка</source>
        <translation>Last point</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Перегрев</source>
        <translation>Overheat</translation>
    </message>
    <message>
        <source>Процент</source>
        <translation>Percent</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>нет %1</source>
        <translation>no %1</translation>
    </message>
    <message>
        <source>файл настроек %1 не прочитан (нет доступа), запомненные порты не используются</source>
        <translation>settings file %1 not read (no access); remembered ports not used</translation>
    </message>
    <message>
        <source>файл настроек %1 не прочитан (ошибка формата), запомненные порты не используются</source>
        <translation>settings file %1 not read (format error); remembered ports not used</translation>
    </message>
    <message>
        <source>запомненный порт в файле настроек %1 не используется: %2</source>
        <translation>remembered port in settings file %1 not used: %2</translation>
    </message>
    <message>
        <source>файл настроек %1 не записан (нет доступа)</source>
        <translation>settings file %1 not written (no access)</translation>
    </message>
    <message>
        <source>Отчёт не сохранён в %1: %2</source>
        <translation>Report not saved to %1: %2</translation>
    </message>
    <message>
        <source>Состав газа, %</source>
        <translation>Gas composition, %</translation>
    </message>
    <message>
        <source>скорость %1</source>
        <translation>baud rate %1</translation>
    </message>
    <message>
        <source>биты данных %1</source>
        <translation>data bits %1</translation>
    </message>
    <message>
        <source>стоповые биты 1</source>
        <translation>stop bits 1</translation>
    </message>
    <message>
        <source>стоповые биты 1,5</source>
        <translation>stop bits 1.5</translation>
    </message>
    <message>
        <source>стоповые биты 2</source>
        <translation>stop bits 2</translation>
    </message>
    <message>
        <source>стоповые биты %1</source>
        <translation>stop bits %1</translation>
    </message>
    <message>
        <source>чётность нет</source>
        <translation>parity none</translation>
    </message>
    <message>
        <source>чётность чёт</source>
        <translation>parity even</translation>
    </message>
    <message>
        <source>чётность нечёт</source>
        <translation>parity odd</translation>
    </message>
    <message>
        <source>чётность пробел</source>
        <translation>parity space</translation>
    </message>
    <message>
        <source>чётность маркер</source>
        <translation>parity mark</translation>
    </message>
    <message>
        <source>чётность %1</source>
        <translation>parity %1</translation>
    </message>
    <message>
        <source>управление потоком нет</source>
        <translation>flow control none</translation>
    </message>
    <message>
        <source>управление потоком RTS/CTS</source>
        <translation>flow control RTS/CTS</translation>
    </message>
    <message>
        <source>управление потоком XON/XOFF</source>
        <translation>flow control XON/XOFF</translation>
    </message>
    <message>
        <source>управление потоком %1</source>
        <translation>flow control %1</translation>
    </message>
    <message>
        <source>Ожидание</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source> Ожидание</source>
        <translation> Waiting</translation>
    </message>
    <message>
        <source>Связь в норме</source>
        <translation>Link OK</translation>
    </message>
    <message>
        <source>Сбой связи</source>
        <translation>Link failed</translation>
    </message>
    <message>
        <source>Неизвестная ошибка</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Прибор не подключен</source>
        <translation>Device not connected</translation>
    </message>
    <message>
        <source>Ошибка открытия соединения с колибруемым прибором</source>
        <translation>Cannot open the link to the device under calibration</translation>
    </message>
    <message>
        <source>Ошибка открытия соединения с  Эталонным прибором</source>
        <translation>Cannot open the link to the reference meter</translation>
    </message>
    <message>
        <source>Считать точку 1 из 5</source>
        <translation>Take point 1 of 5</translation>
    </message>
    <message>
        <source>Считать точку 2 из 5</source>
        <translation>Take point 2 of 5</translation>
    </message>
    <message>
        <source>Считать точку 3 из 5</source>
        <translation>Take point 3 of 5</translation>
    </message>
    <message>
        <source>Считать точку 4 из 5</source>
        <translation>Take point 4 of 5</translation>
    </message>
    <message>
        <source>Считать точку 5 из 5</source>
        <translation>Take point 5 of 5</translation>
    </message>
    <message>
        <source>Все точки сняты</source>
        <translation>All points taken</translation>
    </message>
    <message>
        <source>Точка</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>Эталон, м/с</source>
        <translation>Reference, m/s</translation>
    </message>
    <message>
        <source>Перегрев эталона, °C</source>
        <translation>Reference overheat, °C</translation>
    </message>
    <message>
        <source>Прибор, м/с</source>
        <translation>Device, m/s</translation>
    </message>
    <message>
        <source>Температура датчика, °C</source>
        <translation>Sensor temperature, °C</translation>
    </message>
    <message>
        <source>Отклонение, %</source>
        <translation>Deviation, %</translation>
    </message>
    <message>
        <source>Модель, м/с</source>
        <translation>Model, m/s</translation>
    </message>
    <message>
        <source>Вывод</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Допускаемая погрешность, %</source>
        <translation>Permitted error, %</translation>
    </message>
    <message>
        <source>Допускаемая погрешность, %: введите число больше 0</source>
        <translation>Permitted error, %: enter a number above 0</translation>
    </message>
    <message>
        <source>годен</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>не годен</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>Прибор годен</source>
        <translation>The device passes</translation>
    </message>
    <message>
        <source>Прибор не годен</source>
        <translation>The device fails</translation>
    </message>
    <message>
        <source>Прибор проверен не во всех пяти точках</source>
        <translation>The device was not checked at all five points</translation>
    </message>
    <message>
        <source>После коррекции: прибор годен</source>
        <translation>After correction: the device passes</translation>
    </message>
    <message>
        <source>После коррекции: прибор не годен</source>
        <translation>After correction: the device fails</translation>
    </message>
    <message>
        <source>После коррекции: прибор проверен не во всех пяти точках</source>
        <translation>After correction: the device was not checked at all five points</translation>
    </message>
    <message>
        <source>Предлагаемый коэффициент скорости</source>
        <translation>Suggested speed coefficient</translation>
    </message>
    <message>
        <source>сняты не все пять точек</source>
        <translation>not all five points are taken</translation>
    </message>
    <message>
        <source>коэффициент не считан из прибора</source>
        <translation>the coefficient was not read from the device</translation>
    </message>
    <message>
        <source>скорости прибора равны нулю</source>
        <translation>the device speeds are zero</translation>
    </message>
    <message>
        <source>скорости эталона и прибора не дают положительного множителя</source>
        <translation>the reference and device speeds give no positive factor</translation>
    </message>
    <message>
        <source>Отклонение после коррекции, %</source>
        <translation>Deviation after correction, %</translation>
    </message>
    <message>
        <source>Отчёт о калибровке</source>
        <translation>Calibration report</translation>
    </message>
    <message>
        <source>Дата и время</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Meter</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Эталон</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>не задана</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>Коррекция коэффициента скорости</source>
        <translation>Speed coefficient correction</translation>
    </message>
    <message>
        <source>Калибровку выполнил</source>
        <translation>Calibrated by</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Подпись</source>
        <translation>Signature</translation>
    </message>
    <message>
        <source>ДЕЛН4.020-Ex №%1, версия %2</source>
        <translation>DELN4.020-Ex No. %1, version %2</translation>
    </message>
    <message>
        <source>Остановка поиска ...</source>
        <translation>Stopping the search ...</translation>
    </message>
    <message>
        <source>Приборы не найдены</source>
        <translation>No meters found</translation>
    </message>
    <message>
        <source>Поиск остановлен</source>
        <translation>Search stopped</translation>
    </message>
    <message>
        <source>Опрос прибора № %1</source>
        <translation>Polling meter No. %1</translation>
    </message>
    <message>
        <source>Найдено приборов: %1</source>
        <translation>Meters found: %1</translation>
    </message>
    <message>
        <source>Поиск остановлен на приборе № %1</source>
        <translation>Search stopped at meter No. %1</translation>
    </message>
    <message>
        <source>Линия не принимает данные: остановлено на приборе № %1</source>
        <translation>The line takes no data: stopped at meter No. %1</translation>
    </message>
    <message>
        <source>Поиск прерван на приборе № %1</source>
        <translation>Search broken off at meter No. %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; не является целым числом</source>
        <translation>&quot;%1&quot; is not a whole number</translation>
    </message>
    <message>
        <source>&quot;%1&quot; не является числом</source>
        <translation>&quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>&quot;%1&quot; не является номером прибора от 0 до 255</source>
        <translation>&quot;%1&quot; is not a device number from 0 to 255</translation>
    </message>
    <message>
        <source>Запрос не отправлен: данные длиной %1 байт, допускается не более %2</source>
        <translation>Request not sent: %1 bytes of data, at most %2 allowed</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Воздух</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>Метан</source>
        <translation>Methane</translation>
    </message>
    <message>
        <source>Пропан</source>
        <translation>Propane</translation>
    </message>
    <message>
        <source>Этан</source>
        <translation>Ethane</translation>
    </message>
    <message>
        <source>Водород</source>
        <translation>Hydrogen</translation>
    </message>
    <message>
        <source>Угл.газ</source>
        <translation>CO2</translation>
    </message>
    <message>
        <source>Окись угл.</source>
        <translation>CO</translation>
    </message>
    <message>
        <source>Азот</source>
        <translation>Nitrogen</translation>
    </message>
    <message>
        <source>Пар воды</source>
        <translation>Water vapour</translation>
    </message>
    <message>
        <source>н-Бутана</source>
        <translation>n-Butane</translation>
    </message>
    <message>
        <source>н-Пентана</source>
        <translation>n-Pentane</translation>
    </message>
    <message>
        <source>н-Гексана</source>
        <translation>n-Hexane</translation>
    </message>
    <message>
        <source>н-Гептана</source>
        <translation>n-Heptane</translation>
    </message>
    <message>
        <source>н-Октана</source>
        <translation>n-Octane</translation>
    </message>
    <message>
        <source>н-Нонана</source>
        <translation>n-Nonane</translation>
    </message>
    <message>
        <source>н-Декана</source>
        <translation>n-Decane</translation>
    </message>
    <message>
        <source>Этилена</source>
        <translation>Ethylene</translation>
    </message>
    <message>
        <source>Пропилена</source>
        <translation>Propylene</translation>
    </message>
    <message>
        <source>Бутены</source>
        <translation>Butenes</translation>
    </message>
    <message>
        <source>Остаток</source>
        <translation>Remainder</translation>
    </message>
    <message>
        <source>Rтепловое</source>
        <translation>R thermal</translation>
    </message>
    <message>
        <source>Tперепад</source>
        <translation>T drop</translation>
    </message>
    <message>
        <source>Tпоправка</source>
        <translation>T correction</translation>
    </message>
    <message>
        <source>Давление</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>Диаметр</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>Коеф скорости</source>
        <translation>Speed coef.</translation>
    </message>
    <message>
        <source>Начало сут</source>
        <translation>Day start</translation>
    </message>
    <message>
        <source>Уров сброса</source>
        <translation>Reset level</translation>
    </message>
    <message>
        <source>Плотность</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>Min скорость</source>
        <translation>Min speed</translation>
    </message>
    <message>
        <source>тепловое сопротивление датчика</source>
        <translation>thermal resistance of the sensor</translation>
    </message>
    <message>
        <source>К/Вт</source>
        <translation>K/W</translation>
    </message>
    <message>
        <source>перепад температуры от датчика к его стенке</source>
        <translation>temperature drop from the sensor to its wall</translation>
    </message>
    <message>
        <source>К</source>
        <translation>K</translation>
    </message>
    <message>
        <source>поправочный коэффициент температуры газа</source>
        <translation>gas temperature correction factor</translation>
    </message>
    <message>
        <source>давление газа</source>
        <translation>gas pressure</translation>
    </message>
    <message>
        <source>бар</source>
        <translation>bar</translation>
    </message>
    <message>
        <source>внутренний диаметр трубопровода</source>
        <translation>inner pipe diameter</translation>
    </message>
    <message>
        <source>мм</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>коэффициент скорости, множитель к рассчитанной скорости</source>
        <translation>speed coefficient, a factor on the computed speed</translation>
    </message>
    <message>
        <source>коэффициент A градуировочной характеристики</source>
        <translation>coefficient A of the calibration curve</translation>
    </message>
    <message>
        <source>коэффициент B градуировочной характеристики</source>
        <translation>coefficient B of the calibration curve</translation>
    </message>
    <message>
        <source>показатель степени N градуировочной характеристики</source>
        <translation>exponent N of the calibration curve</translation>
    </message>
    <message>
        <source>смещение начала учётных суток</source>
        <translation>offset of the start of the accounting day</translation>
    </message>
    <message>
        <source>уровень сброса; прибор его не передаёт</source>
        <translation>reset level; the meter does not send it</translation>
    </message>
    <message>
        <source>плотность газа</source>
        <translation>gas density</translation>
    </message>
    <message>
        <source>кг/м³</source>
        <translation>kg/m³</translation>
    </message>
    <message>
        <source>нижний предел скорости</source>
        <translation>lower speed limit</translation>
    </message>
    <message>
        <source>м/с</source>
        <translation>m/s</translation>
    </message>
    <message>
        <source>углекислый газ</source>
        <translation>carbon dioxide</translation>
    </message>
    <message>
        <source>оксид углерода</source>
        <translation>carbon monoxide</translation>
    </message>
    <message>
        <source>водяной пар</source>
        <translation>water vapour</translation>
    </message>
    <message>
        <source>н-бутан</source>
        <translation>n-butane</translation>
    </message>
    <message>
        <source>н-пентан</source>
        <translation>n-pentane</translation>
    </message>
    <message>
        <source>н-гексан</source>
        <translation>n-hexane</translation>
    </message>
    <message>
        <source>н-гептан</source>
        <translation>n-heptane</translation>
    </message>
    <message>
        <source>н-октан</source>
        <translation>n-octane</translation>
    </message>
    <message>
        <source>н-нонан</source>
        <translation>n-nonane</translation>
    </message>
    <message>
        <source>н-декан</source>
        <translation>n-decane</translation>
    </message>
    <message>
        <source>этилен</source>
        <translation>ethylene</translation>
    </message>
    <message>
        <source>пропилен</source>
        <translation>propylene</translation>
    </message>
    <message>
        <source>прочие компоненты</source>
        <translation>other components</translation>
    </message>
    <message>
        <source>Неизвестно</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Файл трассировки %1 не открывается для записи: %2</source>
        <translation>Trace file %1 cannot be opened for writing: %2</translation>
    </message>
    <message>
        <source>Неверно задан диаметр трубопровода</source>
        <translation>Invalid pipe diameter</translation>
    </message>
    <message>
        <source>Неверно задан коэфициент А</source>
        <translation>Invalid coefficient A</translation>
    </message>
    <message>
        <source>Неверно задан коэфициент B</source>
        <translation>Invalid coefficient B</translation>
    </message>
    <message>
        <source>Неверно задан коэфициент N</source>
        <translation>Invalid coefficient N</translation>
    </message>
    <message>
        <source>Неверно задан нижний предел скорости</source>
        <translation>Invalid lower speed limit</translation>
    </message>
    <message>
        <source>Неверно задан коэффициент скорости</source>
        <translation>Invalid speed coefficient</translation>
    </message>
    <message>
        <source>Неверно задано смещение учетных суток</source>
        <translation>Invalid accounting day offset</translation>
    </message>
    <message>
        <source>Неверно задано значение плотности</source>
        <translation>Invalid density</translation>
    </message>
    <message>
        <source>Неверно задано время прибора</source>
        <translation>Invalid device clock</translation>
    </message>
    <message>
        <source>Не удалось получить местное время</source>
        <translation>Cannot get the local time</translation>
    </message>
    <message>
        <source>Предлагаемый коэффициент скорости: в прибор ещё не записан (Ctrl+F1)</source>
        <translation>Suggested speed coefficient: not yet written to the device (Ctrl+F1)</translation>
    </message>
    <message>
        <source>Применить коэффициент</source>
        <translation>Apply coefficient</translation>
    </message>
    <message>
        <source>В ячейку «Коеф скорости» параметров прибора; записать в прибор: Ctrl+F1</source>
        <translation>Into the device parameters&apos; &quot;Speed coef.&quot; cell; write to the device: Ctrl+F1</translation>
    </message>
    <message>
        <source>Конфигурация прибора (*.json);;Все файлы (*)</source>
        <translation>Meter configuration (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию</source>
        <translation>Save configuration</translation>
    </message>
    <message>
        <source>Загрузить конфигурацию</source>
        <translation>Load configuration</translation>
    </message>
    <message>
        <source>Сравнить с прибором</source>
        <translation>Compare with device</translation>
    </message>
    <message>
        <source>Сравнение с прибором</source>
        <translation>Comparison with the device</translation>
    </message>
    <message>
        <source>Файл: %1
Прибор №%2, отличий: %3</source>
        <translation>File: %1
Device No. %2, differences: %3</translation>
    </message>
    <message>
        <source>Отличия файла от прибора</source>
        <translation>Differences between file and device</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>В файле</source>
        <translation>In file</translation>
    </message>
    <message>
        <source>В приборе</source>
        <translation>In device</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Конфигурация не сохранена</source>
        <translation>Configuration not saved</translation>
    </message>
    <message>
        <source>Конфигурация не загружена</source>
        <translation>Configuration not loaded</translation>
    </message>
    <message>
        <source>Параметры из файла %1 внесены в таблицу; в прибор их записывает Ctrl+F1.

%2</source>
        <translation>The parameters from file %1 are in the table; Ctrl+F1 writes them to the device.

%2</translation>
    </message>
    <message>
        <source>Сравнение не выполнено</source>
        <translation>Comparison not made</translation>
    </message>
    <message>
        <source>В файле: %1</source>
        <translation>In file: %1</translation>
    </message>
    <message>
        <source>Порт занят другой программой.</source>
        <translation>Another program holds the port.</translation>
    </message>
    <message>
        <source>Порт занят другой программой, или пользователь не входит в группу dialout (sudo usermod -aG dialout $USER, затем войти в систему заново).</source>
        <translation>Another program holds the port, or the user is not in the dialout group (sudo usermod -aG dialout $USER, then log in again).</translation>
    </message>
    <message>
        <source>не число</source>
        <translation>not a number</translation>
    </message>
    <message>
        <source>Файл %1 не является файлом JSON: ошибка в строке %2, позиции %3</source>
        <translation>File %1 is not a JSON file: error at line %2, column %3</translation>
    </message>
    <message>
        <source>формат не указан</source>
        <translation>no format given</translation>
    </message>
    <message>
        <source>формат «%1»</source>
        <translation>format &quot;%1&quot;</translation>
    </message>
    <message>
        <source>неверная версия формата</source>
        <translation>invalid format version</translation>
    </message>
    <message>
        <source>Файл %1 записан более новой версией программы: версия формата %2, эта программа читает версию %3</source>
        <translation>File %1 was written by a newer version of the program: format version %2, this program reads version %3</translation>
    </message>
    <message>
        <source>В файле %1 значение «%2» должно быть «%3»</source>
        <translation>In file %1 the value &quot;%2&quot; must be &quot;%3&quot;</translation>
    </message>
    <message>
        <source>целым числом</source>
        <translation>a whole number</translation>
    </message>
    <message>
        <source>числом</source>
        <translation>a number</translation>
    </message>
    <message>
        <source>В файле %1 значение «%2» не помещается в число одинарной точности</source>
        <translation>In file %1 the value &quot;%2&quot; does not fit a single-precision number</translation>
    </message>
    <message>
        <source>Файл %1 не является файлом конфигурации прибора: %2</source>
        <translation>File %1 is not a meter configuration file: %2</translation>
    </message>
    <message>
        <source>В файле %1 значение «%2» вне допустимых пределов: допускается %3</source>
        <translation>In file %1 the value &quot;%2&quot; is out of range: allowed %3</translation>
    </message>
    <message>
        <source>В файле %1 значение «%2» должно быть %3</source>
        <translation>In file %1 the value &quot;%2&quot; must be %3</translation>
    </message>
    <message>
        <source>В файле %1 нет значения «%2»</source>
        <translation>File %1 has no value &quot;%2&quot;</translation>
    </message>
    <message>
        <source>объектом</source>
        <translation>an object</translation>
    </message>
    <message>
        <source>Конфигурация не сохранена в %1: %2</source>
        <translation>Configuration not saved to %1: %2</translation>
    </message>
    <message>
        <source>Файл %1 не открывается для чтения: %2</source>
        <translation>File %1 cannot be opened for reading: %2</translation>
    </message>
    <message>
        <source>Значения в файле совпадают со считанными из прибора</source>
        <translation>The values in the file match those read from the device</translation>
    </message>
    <message>
        <source>Поверяемый прибор</source>
        <translation>Device under test</translation>
    </message>
    <message>
        <source>Эталонный прибор</source>
        <translation>Reference meter</translation>
    </message>
    <message>
        <source>Не записано в прибор</source>
        <translation>Not written to the device</translation>
    </message>
    <message>
        <source>Не записано</source>
        <translation>Not written</translation>
    </message>
    <message>
        <source>%1–%2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>%1: данные из прибора ещё не считаны</source>
        <translation>%1: the device has not been read yet</translation>
    </message>
    <message>
        <source>Предлагаемый коэффициент скорости: %1</source>
        <translation>Suggested speed coefficient: %1</translation>
    </message>
    <message>
        <source>Коэффициент скорости не предлагается: %1</source>
        <translation>No speed coefficient suggested: %1</translation>
    </message>
    <message>
        <source>%1 — в прибор не записан</source>
        <translation>%1, not written to the device</translation>
    </message>
    <message>
        <source>В приборе: %1</source>
        <translation>In the device: %1</translation>
    </message>
    <message>
        <source>Остановлено: не отправлено запросов %1 из %2</source>
        <translation>Stopped: %1 of %2 requests not sent</translation>
    </message>
    <message>
        <source>Остановлено: запрос не отправлен</source>
        <translation>Stopped: the request was not sent</translation>
    </message>
    <message>
        <source>Запись остановлена: журнал недоступен — %1; не записаны регистры %2</source>
        <translation>Write stopped: the journal is unavailable — %1; registers %2 not written</translation>
    </message>
    <message>
        <source>Проверка сервера журнала не понята: sslmode=%1 (нужно disable, allow, prefer, require, verify-ca или verify-full)</source>
        <translation>The journal server's check is not understood: sslmode=%1 (disable, allow, prefer, require, verify-ca or verify-full is needed)</translation>
    </message>
    <message>
        <source>Файл сертификатов сервера журнала не подходит: %1</source>
        <translation>The journal server's certificate file cannot be used: %1</translation>
    </message>
    <message>
        <source>Журнал %1 недоступен</source>
        <translation>The journal %1 is unavailable</translation>
    </message>
    <message>
        <source>прибор сообщил %1, отправлено %2</source>
        <translation>the meter reported %1, %2 was sent</translation>
    </message>
    <message>
        <source>Запись остановлена: не записаны регистры %1</source>
        <translation>Write stopped: registers %1 not written</translation>
    </message>
    <message>
        <source>Линия занята: дождитесь конца обмена или нажмите Esc</source>
        <translation>Line busy: wait for the exchange to end or press Esc</translation>
    </message>
    <message>
        <source>Запись в журнал %1 не удалась: %2</source>
        <translation>Could not write to journal %1: %2</translation>
    </message>
    <message>
        <source>не считано</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>ответ прибора</source>
        <translation>meter answered</translation>
    </message>
    <message>
        <source>отказ проверки: %1</source>
        <translation>check refused: %1</translation>
    </message>
    <message>
        <source>исход неизвестен</source>
        <translation>outcome unknown</translation>
    </message>
    <message>
        <source>файл не является базой данных SQLite</source>
        <translation>the file is not an SQLite database</translation>
    </message>
    <message>
        <source>файл доступен только для чтения</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>файл не удаётся открыть</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>файл повреждён</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>файл занят другой программой</source>
        <translation>the file is in use by another program</translation>
    </message>
    <message>
        <source>Журнал %1 недоступен: %2</source>
        <translation>Journal %1 is unavailable: %2</translation>
    </message>
    <message>
        <source>журнал записан более новой версией программы</source>
        <translation>the journal was written by a newer version of the program</translation>
    </message>
    <message>
        <source>файл не является журналом этой программы</source>
        <translation>the file is not a journal of this program</translation>
    </message>
    <message>
        <source>Журнал в порядке: записей %1</source>
        <translation>The journal holds: %1 entries</translation>
    </message>
    <message>
        <source>Запись %1 изменена: её хеш не сходится с содержимым</source>
        <translation>Entry %1 was changed: its hash does not match its content</translation>
    </message>
    <message>
        <source>Запись %1 удалена: в цепочке пропуск</source>
        <translation>Entry %1 was deleted: the chain has a gap</translation>
    </message>
    <message>
        <source>Запись %1 вставлена: она лишняя в цепочке</source>
        <translation>Entry %1 was inserted: it does not belong in the chain</translation>
    </message>
    <message>
        <source>файла нет</source>
        <translation>there is no such file</translation>
    </message>
    <message>
        <source>Номер записи</source>
        <translation>Entry number</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Значение до</source>
        <translation>Value before</translation>
    </message>
    <message>
        <source>Значение после</source>
        <translation>Value after</translation>
    </message>
    <message>
        <source>Исход</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Чтение</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Запись: намерение</source>
        <translation>Write: intent</translation>
    </message>
    <message>
        <source>Запись: исход</source>
        <translation>Write: outcome</translation>
    </message>
    <message>
        <source>Часы</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>Калибровка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Файл конфигурации</source>
        <translation>Configuration file</translation>
    </message>
    <message>
        <source>Поиск приборов</source>
        <translation>Find meters</translation>
    </message>
    <message>
        <source>считано</source>
        <translation>read</translation>
    </message>
    <message>
        <source>записано</source>
        <translation>written</translation>
    </message>
    <message>
        <source>Номер прибора</source>
        <translation>Device number</translation>
    </message>
    <message>
        <source>Содержание</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>Журнал не выгружен в %1: %2</source>
        <translation>Journal not exported to %1: %2</translation>
    </message>
    <message>
        <source>без изменений</source>
        <translation>unchanged</translation>
    </message>
    <message>
        <source>введено</source>
        <translation>typed</translation>
    </message>
    <message>
        <source>из файла</source>
        <translation>from a file</translation>
    </message>
    <message>
        <source>из калибровки</source>
        <translation>from the calibration</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Точка %1</source>
        <translation>Point %1</translation>
    </message>
    <message>
        <source>Предлагаемый коэффициент</source>
        <translation>Suggested coefficient</translation>
    </message>
    <message>
        <source>Применён</source>
        <translation>Applied</translation>
    </message>
    <message>
        <source>Часы прибора</source>
        <translation>Meter clock</translation>
    </message>
    <message>
        <source>сохранение</source>
        <translation>save</translation>
    </message>
    <message>
        <source>загрузка</source>
        <translation>load</translation>
    </message>
    <message>
        <source>сравнение</source>
        <translation>compare</translation>
    </message>
    <message>
        <source>Журнал недоступен: запись в прибор не будет зафиксирована. Продолжить?</source>
        <translation>The journal is unavailable: the write to the meter will not be recorded. Continue?</translation>
    </message>
    <message>
        <source>нет ответа прибора</source>
        <translation>no answer from the meter</translation>
    </message>
    <message>
        <source>завершение записи</source>
        <translation>end of the write</translation>
    </message>
    <message>
        <source>Регистр</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Было</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Отправлено</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Откуда значение</source>
        <translation>Value from</translation>
    </message>
    <message>
        <source>К записи №</source>
        <translation>For entry no.</translation>
    </message>
    <message>
        <source>Часы прибора до</source>
        <translation>Meter clock before</translation>
    </message>
    <message>
        <source>Время компьютера</source>
        <translation>PC time</translation>
    </message>
    <message>
        <source>Действие</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>С номера</source>
        <translation>From number</translation>
    </message>
    <message>
        <source>По номер</source>
        <translation>To number</translation>
    </message>
    <message>
        <source>Найдены</source>
        <translation>Found</translation>
    </message>
    <message>
        <source>Остановлен на номере</source>
        <translation>Stopped at number</translation>
    </message>
    <message>
        <source>простое принятие</source>
        <translation>simple acceptance</translation>
    </message>
    <message>
        <source>с защитной полосой</source>
        <translation>guarded acceptance</translation>
    </message>
    <message>
        <source>не определено</source>
        <translation>undecided</translation>
    </message>
    <message>
        <source>Правило</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>До регулировки: %1</source>
        <translation>Before adjustment: %1</translation>
    </message>
    <message>
        <source>Коэффициент записан в прибор: Калибровка → Калибровка после регулировки</source>
        <translation>Coefficient written to the device: Calibration → Calibration after adjustment</translation>
    </message>
    <message>
        <source>Отклонение до регулировки, %</source>
        <translation>Deviation before adjustment, %</translation>
    </message>
    <message>
        <source>U, %</source>
        <translation>U, %</translation>
    </message>
    <message>
        <source>Условия калибровки</source>
        <translation>Calibration conditions</translation>
    </message>
    <message>
        <source>Прогон</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>после регулировки</source>
        <translation>after adjustment</translation>
    </message>
    <message>
        <source>до регулировки</source>
        <translation>before adjustment</translation>
    </message>
    <message>
        <source>эталон %1; прибор %2; отклонение %3 %; U %4 %; %5</source>
        <translation>reference %1; device %2; deviation %3 %; U %4 %; %5</translation>
    </message>
    <message>
        <source>условия калибровки из файла настроек не используются: %1</source>
        <translation>calibration conditions from the settings file not used: %1</translation>
    </message>
    <message>
        <source>Калибровка после регулировки: предлагаемый коэффициент ещё не записан в прибор</source>
        <translation>Calibration after adjustment: the suggested coefficient has not been written to the device yet</translation>
    </message>
    <message>
        <source>Соответствие прибора не определено</source>
        <translation>Device conformity undecided</translation>
    </message>
    <message>
        <source>После коррекции: соответствие прибора не определено</source>
        <translation>After correction: device conformity undecided</translation>
    </message>
    <message>
        <source>Время установления, с</source>
        <translation>Settling time, s</translation>
    </message>
    <message>
        <source>Допуск установления, %</source>
        <translation>Settling tolerance, %</translation>
    </message>
    <message>
        <source>Отсчётов в точке</source>
        <translation>Readings per point</translation>
    </message>
    <message>
        <source>Погрешность эталона, %</source>
        <translation>Reference error, %</translation>
    </message>
    <message>
        <source>Время установления, с: введите число от 0 до 60</source>
        <translation>Settling time, s: enter a number from 0 to 60</translation>
    </message>
    <message>
        <source>Допуск установления, %: введите число больше 0 и не больше 100</source>
        <translation>Settling tolerance, %: enter a number above 0 and at most 100</translation>
    </message>
    <message>
        <source>Отсчётов в точке: введите целое число от 1 до 100</source>
        <translation>Readings per point: enter a whole number from 1 to 100</translation>
    </message>
    <message>
        <source>Погрешность эталона, %: введите число больше 0 и не больше 100</source>
        <translation>Reference error, %: enter a number above 0 and at most 100</translation>
    </message>
    <message>
        <source>Поток установился</source>
        <translation>Flow settled</translation>
    </message>
    <message>
        <source>Поток не установился: разброс %1 % за %2 с</source>
        <translation>Flow not settled: spread %1 % over %2 s</translation>
    </message>
    <message>
        <source>Ожидание установления потока: %1 с из %2 (Esc — отказаться)</source>
        <translation>Waiting for the flow to settle: %1 s of %2 (Esc to give up)</translation>
    </message>
    <message>
        <source>Отсчёт %1 из %2</source>
        <translation>Reading %1 of %2</translation>
    </message>
    <message>
        <source>Точка не снята: поток не установился за %1 с</source>
        <translation>Point not taken: the flow did not settle within %1 s</translation>
    </message>
    <message>
        <source>Снятие точки прервано</source>
        <translation>Point capture cancelled</translation>
    </message>
    <message>
        <source>Правило принятия решения</source>
        <translation>Decision rule</translation>
    </message>
    <message>
        <source>Калибровка до регулировки</source>
        <translation>Calibration before adjustment</translation>
    </message>
    <message>
        <source>Калибровка после регулировки</source>
        <translation>Calibration after adjustment</translation>
    </message>
    <message>
        <source>Итоговое заключение</source>
        <translation>Final verdict</translation>
    </message>
    <message>
        <source>Неопределённость отклонения, %</source>
        <translation>Uncertainty of the deviation, %</translation>
    </message>
    <message>
        <source>Эталон, a/√3</source>
        <translation>Reference, a/√3</translation>
    </message>
    <message>
        <source>Повторяемость эталона, s/√n</source>
        <translation>Reference repeatability, s/√n</translation>
    </message>
    <message>
        <source>Повторяемость прибора, s/√n</source>
        <translation>Device repeatability, s/√n</translation>
    </message>
    <message>
        <source>Разрешение эталона</source>
        <translation>Reference resolution</translation>
    </message>
    <message>
        <source>Разрешение прибора</source>
        <translation>Device resolution</translation>
    </message>
    <message>
        <source>Суммарная u</source>
        <translation>Combined u</translation>
    </message>
    <message>
        <source>k</source>
        <translation>k</translation>
    </message>
    <message>
        <source>U</source>
        <translation>U</translation>
    </message>
    <message>
        <source>Точка не снята: приборы перестали отвечать</source>
        <translation>Point not taken: the meters stopped answering</translation>
    </message>
    <message>
        <source>Скорость, м/с</source>
        <translation>Speed, m/s</translation>
    </message>
    <message>
        <source>Перегрев, °C</source>
        <translation>Overheat, °C</translation>
    </message>
    <message>
        <source>Температура газа, °C</source>
        <translation>Gas temperature, °C</translation>
    </message>
    <message>
        <source>Объёмный расход, м³/ч</source>
        <translation>Volume flow, m³/h</translation>
    </message>
    <message>
        <source>Суточный расход, м³</source>
        <translation>Daily flow, m³</translation>
    </message>
    <message>
        <source>Месячный расход, м³</source>
        <translation>Monthly flow, m³</translation>
    </message>
    <message>
        <source>Скорость эталона, м/с</source>
        <translation>Reference speed, m/s</translation>
    </message>
    <message>
        <source>Температура газа эталона, °C</source>
        <translation>Reference gas temperature, °C</translation>
    </message>
    <message>
        <source>Температура датчика эталона, °C</source>
        <translation>Reference sensor temperature, °C</translation>
    </message>
    <message>
        <source>Отметка</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Запись тренда в %1 не начата: %2</source>
        <translation>Trend recording to %1 not started: %2</translation>
    </message>
    <message>
        <source>Запись тренда в %1 прервана: %2</source>
        <translation>Trend recording to %1 broken off: %2</translation>
    </message>
    <message>
        <source>такой файл уже есть</source>
        <translation>the file already exists</translation>
    </message>
    <message>
        <source>файл не создаётся: нет папки или нет прав на запись в ней</source>
        <translation>the file cannot be created: the folder is missing or not writable</translation>
    </message>
    <message>
        <source>система не приняла запись: диск полон или недоступен</source>
        <translation>the system refused the write: the disk is full or unavailable</translation>
    </message>
    <message>
        <source>файл или его папка исчезли</source>
        <translation>the file or its folder has gone</translation>
    </message>
    <message>
        <source>Запись тренда %1 не прочитана: файл не открывается</source>
        <translation>Trend recording %1 not read: the file cannot be opened</translation>
    </message>
    <message>
        <source>Запись тренда %1, строка %2: %3</source>
        <translation>Trend recording %1, line %2: %3</translation>
    </message>
    <message>
        <source>Запись тренда %1, строка %2, столбец «%3»: %4</source>
        <translation>Trend recording %1, line %2, column &quot;%3&quot;: %4</translation>
    </message>
    <message>
        <source>файл пуст</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>это не запись тренда: в первой строке нет её заголовка</source>
        <translation>not a trend recording: line 1 is not its header</translation>
    </message>
    <message>
        <source>полей меньше, чем столбцов в заголовке</source>
        <translation>fewer fields than the header has columns</translation>
    </message>
    <message>
        <source>полей больше, чем столбцов в заголовке</source>
        <translation>more fields than the header has columns</translation>
    </message>
    <message>
        <source>кавычки не по правилам CSV</source>
        <translation>quotes not as CSV has them</translation>
    </message>
    <message>
        <source>не время вида 2026-12-17T18:02:03.123+03:00</source>
        <translation>not a time like 2026-12-17T18:02:03.123+03:00</translation>
    </message>
    <message>
        <source>не число с точкой</source>
        <translation>not a number with a decimal point</translation>
    </message>
    <message>
        <source>в строке отметки есть и значения</source>
        <translation>a mark line that also holds values</translation>
    </message>
    <message>
        <source>Последняя строка (%1) оборвана и пропущена</source>
        <translation>The last line (%1) was cut short and skipped</translation>
    </message>
    <message>
        <source>1 мин</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>10 мин</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>1 ч</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>24 ч</source>
        <translation>24 h</translation>
    </message>
    <message>
        <source>всё</source>
        <translation>all</translation>
    </message>
    <message>
        <source>Тренд: %1</source>
        <translation>Trend: %1</translation>
    </message>
    <message>
        <source>Тренд</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>м/с, °C</source>
        <translation>m/s, °C</translation>
    </message>
    <message>
        <source>м³/ч, м³</source>
        <translation>m³/h, m³</translation>
    </message>
    <message>
        <source>Показать</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Отметка ...</source>
        <translation>Mark ...</translation>
    </message>
    <message>
        <source>Открыть запись ...</source>
        <translation>Open recording ...</translation>
    </message>
    <message>
        <source>Остановить запись</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Записывать в файл ...</source>
        <translation>Record to file ...</translation>
    </message>
    <message>
        <source>Запись в %1</source>
        <translation>Recording to %1</translation>
    </message>
    <message>
        <source>Записывать тренд в файл</source>
        <translation>Record the trend to a file</translation>
    </message>
    <message>
        <source>Текст отметки</source>
        <translation>Mark text</translation>
    </message>
    <message>
        <source>Строк не показано: %1 (время в них идёт назад или столбцы не те)</source>
        <translation>Lines not shown: %1 (their time goes back or their columns differ)</translation>
    </message>
    <message>
        <source>Открыть запись тренда</source>
        <translation>Open a trend recording</translation>
    </message>
    <message>
        <source>Не указана команда: scan, read, save, write, clock или clone</source>
        <translation>No command given: scan, read, save, write, clock or clone</translation>
    </message>
    <message>
        <source>Неизвестная команда «%1»</source>
        <translation>Unknown command &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Команда %1 не знает параметра «%2»</source>
        <translation>The %1 command takes no option &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Параметру %1 нужно значение</source>
        <translation>Option %1 needs a value</translation>
    </message>
    <message>
        <source>Команде %1 нужен параметр %2</source>
        <translation>The %1 command needs %2</translation>
    </message>
    <message>
        <source>Лишний аргумент «%1»</source>
        <translation>Unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>«%1» не является номером прибора от 1 до 255</source>
        <translation>&quot;%1&quot; is not a meter number from 1 to 255</translation>
    </message>
    <message>
        <source>Диапазон «%1»: начало больше конца</source>
        <translation>Range &quot;%1&quot;: its start is above its end</translation>
    </message>
    <message>
        <source>«%1» не является скоростью линии в бодах</source>
        <translation>&quot;%1&quot; is not a line speed in baud</translation>
    </message>
    <message>
        <source>Номера поиска с %1 по %2: начало больше конца</source>
        <translation>Scan numbers %1 to %2: the start is above the end</translation>
    </message>
    <message>
        <source>Параметр --lang принимает ru или en, а не «%1»</source>
        <translation>--lang takes ru or en, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Прибор № %1: чтение</source>
        <translation>Meter %1: reading</translation>
    </message>
    <message>
        <source>Прибор № %1: запись</source>
        <translation>Meter %1: writing</translation>
    </message>
    <message>
        <source>Прибор № %1: проверка</source>
        <translation>Meter %1: checking</translation>
    </message>
    <message>
        <source>Прибор № %1 не отвечает</source>
        <translation>Meter %1 does not answer</translation>
    </message>
    <message>
        <source>Прибор № %1 ответил не на все запросы: нет ответа по регистрам %2</source>
        <translation>Meter %1 did not answer every request: no reply for registers %2</translation>
    </message>
    <message>
        <source>Линия не принимает данные: запрос прибору № %1 не отправлен целиком</source>
        <translation>The line does not take data: a request to meter %1 did not go out in full</translation>
    </message>
    <message>
        <source>Прибор № %1 не подтвердил запись регистров %2</source>
        <translation>Meter %1 did not confirm the write of registers %2</translation>
    </message>
    <message>
        <source>Прибор № %1 после записи хранит иное значение «%2»: в файле %3, в приборе %4</source>
        <translation>After the write meter %1 holds another value of &quot;%2&quot;: %3 in the file, %4 in the meter</translation>
    </message>
    <message>
        <source>Конфигурация прибора № %1 (заводской номер %2) сохранена в %3</source>
        <translation>Configuration of meter %1 (serial number %2) saved to %3</translation>
    </message>
    <message>
        <source>Часы прибора № %1 установлены: %2 (были %3)</source>
        <translation>Clock of meter %1 set: %2 (was %3)</translation>
    </message>
    <message>
        <source>Параметры из файла %1 записаны в прибор № %2 (заводской номер %3) и проверены</source>
        <translation>Parameters from %1 written to meter %2 (serial number %3) and checked</translation>
    </message>
    <message>
        <source>Пробный запуск для прибора № %1: в линию ничего не отправлено</source>
        <translation>Dry run for meter %1: nothing was sent on the line</translation>
    </message>
    <message>
        <source>Прибор № %1, заводской номер %2, версия %3</source>
        <translation>Meter %1, serial number %2, version %3</translation>
    </message>
    <message>
        <source>Справка: %1 --help</source>
        <translation>Help: %1 --help</translation>
    </message>
    <message>
        <source>Номер</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Итог</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Подробности</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Кадр</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>записан и проверен</source>
        <translation>written and checked</translation>
    </message>
    <message>
        <source>отличается после записи</source>
        <translation>differs after the write</translation>
    </message>
    <message>
        <source>запись не подтверждена</source>
        <translation>write not confirmed</translation>
    </message>
    <message>
        <source>запись отклонена</source>
        <translation>write refused</translation>
    </message>
    <message>
        <source>нет ответа</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>сбой линии</source>
        <translation>line failure</translation>
    </message>
    <message>
        <source>не выполнено</source>
        <translation>not done</translation>
    </message>
    <message>
        <source>Записано и проверено приборов: %1 из %2</source>
        <translation>Meters written and checked: %1 of %2</translation>
    </message>
    <message>
        <source>Использование: deln-cli КОМАНДА [ПАРАМЕТРЫ]

Команды:
  scan  --port P [--baud B] [--from 1] [--to 100]   найти приборы на линии
  read  --port P --number N                         считать все значения прибора
  save  --port P --number N ФАЙЛ                    сохранить конфигурацию прибора
  write --port P --number N --config ФАЙЛ [--dry-run]
                                                    записать параметры из файла и проверить
  clock --port P --number N                         установить часы прибора
  clone --port P --config ФАЙЛ --numbers 3,7,12-20  записать и проверить каждый прибор

Общие параметры:
  --trace ФАЙЛ     дописывать каждый кадр линии в ФАЙЛ
  --journal ФАЙЛ   журнал (по умолчанию %1)
  --json           вывод в JSON для программ
  --lang ru|en     язык сообщений

Код завершения: 0 выполнено; 1 прибор отклонил значение или после записи хранит иное;
2 неверные параметры или файл; 3 сбой порта или линии.</source>
        <translation>Usage: deln-cli COMMAND [OPTIONS]

Commands:
  scan  --port P [--baud B] [--from 1] [--to 100]   find the meters on the line
  read  --port P --number N                         read every value of a meter
  save  --port P --number N FILE                    save a meter&apos;s configuration
  write --port P --number N --config FILE [--dry-run]
                                                    write a file&apos;s parameters and check them
  clock --port P --number N                         set a meter&apos;s clock
  clone --port P --config FILE --numbers 3,7,12-20  write and check each meter

Options of every command:
  --trace FILE     append every frame on the line to FILE
  --journal FILE   the journal (default %1)
  --json           JSON output for programs
  --lang ru|en     language of the messages

Exit status: 0 done; 1 a meter refused a value or holds another after the write;
2 bad usage or a bad file; 3 the port or the line failed.</translation>
    </message>
    <message>
        <source>Журнал %1 недоступен: %2; записи ждут в %3 и будут доставлены, когда сервер ответит</source>
        <translation>Journal %1 is unavailable: %2; the entries wait in %3 and will be delivered when the server answers</translation>
    </message>
    <message>
        <source>Журнал %1 снова доступен: ждавшие записи доставлены</source>
        <translation>Journal %1 is available again: the waiting entries have been delivered</translation>
    </message>
    <message>
        <source>Адрес журнала не понят: нужен вид postgresql://пользователь@сервер:порт/база</source>
        <translation>The journal&apos;s address is not understood: it takes the form postgresql://user@server:port/database</translation>
    </message>
    <message>
        <source>Адрес журнала не должен содержать пароль: сервер получит его из ~/.pgpass или PGPASSWORD. Адрес не принят</source>
        <translation>The journal&apos;s address must not hold a password: the server gets it from ~/.pgpass or PGPASSWORD. The address was not taken</translation>
    </message>
    <message>
        <source>сервер не принял пароль (он берётся из ~/.pgpass или PGPASSWORD)</source>
        <translation>the server did not accept the password (it is taken from ~/.pgpass or PGPASSWORD)</translation>
    </message>
    <message>
        <source>у роли нет прав добавлять записи в журнал на сервере</source>
        <translation>the role has no right to add entries to the journal on the server</translation>
    </message>
    <message>
        <source>на сервере нет такой базы данных</source>
        <translation>the server has no such database</translation>
    </message>
    <message>
        <source>сервер не знает такой роли</source>
        <translation>the server knows no such role</translation>
    </message>
    <message>
        <source>сервер не пускает эту роль</source>
        <translation>the server does not let this role in</translation>
    </message>
    <message>
        <source>сервер не отвечает</source>
        <translation>the server does not answer</translation>
    </message>
    <message>
        <source>нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)</source>
        <translation>Qt&apos;s PostgreSQL driver is missing (package libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>журнала на сервере нет в этой сборке для Windows: в ней нет драйвера PostgreSQL; записи остаются в файле журнала на ПК</source>
        <translation>the journal on a server is not in this Windows build: it has no PostgreSQL driver; the entries stay in the journal file on the PC</translation>
    </message>
    <message>
        <source>журнал на сервере записан более новой версией программы</source>
        <translation>the journal on the server was written by a newer version of the program</translation>
    </message>
    <message>
        <source>на сервере нет журнала</source>
        <translation>the server holds no journal</translation>
    </message>
</context>
<context>
    <name>deln::BusScanDialog</name>
    <message>
        <source>Поиск приборов</source>
        <translation>Find meters</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Первый номер</source>
        <translation>First number</translation>
    </message>
    <message>
        <source>Последний номер</source>
        <translation>Last number</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Ход поиска</source>
        <translation>Search progress</translation>
    </message>
    <message>
        <source>Состояние поиска</source>
        <translation>Search status</translation>
    </message>
    <message>
        <source>Выбрать</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Найденные приборы</source>
        <translation>Meters found</translation>
    </message>
    <message>
        <source>Номер</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Номера с</source>
        <translation>Numbers from</translation>
    </message>
    <message>
        <source>по</source>
        <translation>to</translation>
    </message>
</context>
<context>
    <name>deln::JournalEntriesModel</name>
    <message>
        <source>№</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Meter</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Содержание</source>
        <translation>Content</translation>
    </message>
</context>
<context>
    <name>deln::JournalHistoryModel</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Как</source>
        <translation>How</translation>
    </message>
    <message>
        <source>№ записи</source>
        <translation>Entry No.</translation>
    </message>
</context>
<context>
    <name>deln::JournalWindow</name>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Фильтр: заводской номер</source>
        <translation>Filter: serial number</translation>
    </message>
    <message>
        <source>Фильтр: номер прибора</source>
        <translation>Filter: meter number</translation>
    </message>
    <message>
        <source>Фильтр: вид записи</source>
        <translation>Filter: entry kind</translation>
    </message>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>с</source>
        <translation>from</translation>
    </message>
    <message>
        <source>Фильтр по дате: начало</source>
        <translation>Date filter: start</translation>
    </message>
    <message>
        <source>Дата начала</source>
        <translation>Start date</translation>
    </message>
    <message>
        <source>по</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Фильтр по дате: конец</source>
        <translation>Date filter: end</translation>
    </message>
    <message>
        <source>Дата конца</source>
        <translation>End date</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Применить фильтр</source>
        <translation>Apply the filter</translation>
    </message>
    <message>
        <source>Экспорт в CSV ...</source>
        <translation>Export to CSV ...</translation>
    </message>
    <message>
        <source>Экспорт в CSV</source>
        <translation>Export to CSV</translation>
    </message>
    <message>
        <source>Записи журнала</source>
        <translation>Journal entries</translation>
    </message>
    <message>
        <source>Подробности записи</source>
        <translation>Entry details</translation>
    </message>
    <message>
        <source>Поле</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>История прибора</source>
        <translation>Meter history</translation>
    </message>
    <message>
        <source>Прибор истории</source>
        <translation>Meter of the history</translation>
    </message>
    <message>
        <source>История параметров прибора</source>
        <translation>Parameter history of the meter</translation>
    </message>
    <message>
        <source>Вкладки журнала</source>
        <translation>Journal tabs</translation>
    </message>
    <message>
        <source>Записи</source>
        <translation>Entries</translation>
    </message>
    <message>
        <source>Сколько записей показано</source>
        <translation>How many entries are shown</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Meter</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Показаны последние %1 записей</source>
        <translation>Showing the newest %1 entries</translation>
    </message>
    <message>
        <source>Заводской номер %1: изменений %2</source>
        <translation>Serial number %1: %2 changes</translation>
    </message>
    <message>
        <source>Записей выгружено: %1 в %2</source>
        <translation>Entries exported: %1 to %2</translation>
    </message>
    <message>
        <source>Экспорт журнала в CSV</source>
        <translation>Export the journal to CSV</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>Выберите на вкладке «Записи» запись прибора с заводским номером</source>
        <translation>Choose an entry of a meter with a serial number on the “Entries” tab</translation>
    </message>
</context>
<context>
    <name>deln::PortSettingsDialog</name>
    <message>
        <source>Параметры порта</source>
        <translation>Port Settings</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Биты данных</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Стоповые биты</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Чётность</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Чёт</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Нечёт</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Пробел</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Маркер</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Управление потоком</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>Аппаратное (RTS/CTS)</source>
        <translation>Hardware (RTS/CTS)</translation>
    </message>
    <message>
        <source>Программное (XON/XOFF)</source>
        <translation>Software (XON/XOFF)</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>deln::QtSerialPort</name>
    <message>
        <source>Порт %1 не найден: %2</source>
        <translation>Port %1 not found: %2</translation>
    </message>
    <message>
        <source>Не удалось открыть порт %1: %2</source>
        <translation>Cannot open port %1: %2</translation>
    </message>
    <message>
        <source>%1 (система знает только 1 и 2 стоповых бита, действует %2)</source>
        <translation>%1 (the system knows only 1 and 2 stop bits; %2 in force)</translation>
    </message>
    <message>
        <source>Порт %1 не принял настройки: %2. Оставлены прежние.</source>
        <translation>Port %1 refused the settings: %2. The previous ones stay.</translation>
    </message>
    <message>
        <source>Порт %1 не открыт</source>
        <translation>Port %1 is not open</translation>
    </message>
    <message>
        <source>Ошибка записи в порт %1: %2</source>
        <translation>Write error on port %1: %2</translation>
    </message>
    <message>
        <source>устройство отключено</source>
        <translation>device removed</translation>
    </message>
    <message>
        <source>ошибка чтения</source>
        <translation>read error</translation>
    </message>
    <message>
        <source>ошибка записи</source>
        <translation>write error</translation>
    </message>
    <message>
        <source>Связь с портом %1 потеряна: %2. Порт закрыт.</source>
        <translation>Link to port %1 lost: %2. The port is closed.</translation>
    </message>
    <message>
        <source>Нет доступа к порту %1: %2. %3</source>
        <translation>No access to port %1: %2. %3</translation>
    </message>
    <message>
        <source>порт закрыт</source>
        <translation>port closed</translation>
    </message>
</context>
<context>
    <name>deln::StringGrid</name>
    <message>
        <source>В приборе: %1 (Esc: вернуть)</source>
        <translation>In the meter: %1 (Esc: restore)</translation>
    </message>
    <message>
        <source>Изменено, в прибор ещё не записано</source>
        <translation>Changed, not yet written to the device</translation>
    </message>
</context>
<context>
    <name>deln::UpDown</name>
    <message>
        <source>Больше</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Меньше</source>
        <translation>Down</translation>
    </message>
</context>
</TS>

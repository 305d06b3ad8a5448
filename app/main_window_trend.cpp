// The trend behind the façade: "Тренд ..." opens the one window of the polled values.

#include <QLineEdit>
#include <QMenu>

#include "app/main_window.h"
#include "app/trend/trend_feed.h"
#include "app/trend/trend_view.h"

void TForm1::TrendClick(QObject* /*Sender*/) {
    auto* view = findChild<deln::TrendView*>(QStringLiteral("TrendView"));
    if (view == nullptr) {
        view = new deln::TrendView(*trend_, this);
    }
    view->show();
    view->raise();
    view->activateWindow();
}

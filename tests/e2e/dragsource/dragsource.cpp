// A drag source for the journeys in a real X server, standing in for a file
// manager: a small window that, when pressed, drags the files named on its
// command line as file URLs (text/uri-list), or with --text a piece of plain
// text, and adds a line to the report file saying how each drag ended.
//
//     vireta_dragsource REPORT FILE...
//     vireta_dragsource REPORT --text TEXT
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWidget>

namespace {

class Source : public QWidget {
public:
    Source(QString report, QList<QUrl> urls, QString text)
        : report_(std::move(report)), urls_(std::move(urls)), text_(std::move(text)) {
        setWindowTitle(QStringLiteral("vireta drag source"));
        setFixedSize(80, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 160, 0)); }

    void mousePressEvent(QMouseEvent*) override {
        auto* mime = new QMimeData;
        if (!urls_.isEmpty()) mime->setUrls(urls_);
        if (!text_.isEmpty()) mime->setText(text_);
        // On the heap: the drop's data is asked for after exec() returns,
        // and Qt deletes the drag once the target is done with it.
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        QFile report(report_);
        if (report.open(QIODevice::Append)) report.write(action == Qt::IgnoreAction ? "not taken\n" : "taken\n");
    }

private:
    QString report_;
    QList<QUrl> urls_;
    QString text_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) return 2;
    const QString report = args.takeFirst();
    QString text;
    if (args.size() == 2 && args[0] == QStringLiteral("--text")) {
        text = args[1];
        args.clear();
    }
    QList<QUrl> urls;
    for (const QString& file : args) urls << QUrl::fromLocalFile(file);
    Source source(report, urls, text);
    source.show();
    return QApplication::exec();
}

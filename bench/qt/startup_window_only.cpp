// Form1 alone: started like startup_form1.cpp, but with platform services
// that do nothing and linked only against what it uses, so that the printing
// stack is neither loaded nor linked. Shows how much of the start-up is the
// window's own. Ends after the first frame.
#include <QApplication>
#include <QIcon>

#include "first_frame.h"
#include "window/form1.h"

namespace {

class NoPlatform final : public holelayout::PlatformServices {
public:
    QString inputBox(const QString&) override { return {}; }
    void messageBox(const QString&, const QString&) override {}
    QString saveFileName(const holelayout::SaveDialogRequest&) override { return {}; }
    holelayout::FileWriteResult writeFile(const QString&, const QByteArray&) override { return {}; }
    void printerSetup() override {}
    bool printTemplate(const std::vector<holelayout::TemplateDisc>&) override { return false; }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("holelayout"));
    QApplication::setApplicationVersion(QStringLiteral(HOLELAYOUT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("holelayout"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/holelayout-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/holelayout-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    holelayout::bench::FirstFrameReporter reporter;
    NoPlatform platform;
    holelayout::Form1 window(platform);
    window.show();
    return QApplication::exec();
}

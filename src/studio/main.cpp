// QUILLON Studio: the figures explored live as density pictures.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>

#include <cstring>
#include <memory>

#include "studio/widgets/MainWindow.h"

namespace {

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        "Explores QUILLON's figures live as density pictures, and exports posters and videos.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("file",
                                 "a picture, video or counts file QUILLON's programs wrote, or a caption file, "
                                 "to open",
                                 "[FILE]");
}

void name(QCoreApplication&)
{
    QCoreApplication::setOrganizationName("QUILLON");
    QCoreApplication::setApplicationName("QUILLON Studio");
    QCoreApplication::setApplicationVersion(QUILLON_VERSION);
}

// --help and --version answer without a window, so without a display.
bool onlyAsksForText(int argc, char* argv[])
{
    for (int k = 1; k < argc; ++k)
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[k], option) == 0)
                return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (onlyAsksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        name(app);
        QCommandLineParser parser;
        describe(parser);
        parser.process(app);  // answers and leaves
        return 0;
    }

    QApplication app(argc, argv);
    name(app);
    QApplication::setDesktopFileName("org.quillon.Studio");
    QApplication::setWindowIcon(QIcon(":/icons/org.quillon.Studio-256.png"));

    QCommandLineParser parser;
    describe(parser);
    parser.process(app);

    quillon::studio::MainWindow window;
    window.show();
    if (!parser.positionalArguments().isEmpty())
        window.openPath(parser.positionalArguments().first());
    return app.exec();
}

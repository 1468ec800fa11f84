/*
 * Tests Main, the start-up sequence: the component check, then the system file checks, the banner,
 * the main window, the first-run screen, the debug log, command-line file loading and the final
 * menu state. Installation builds a program tree in a TestContext, with BuildOptions.cfg, the help
 * file and a family's four configuration files. FakeStartupWindows records each window into the
 * same shown list as messages and questions, so their relative order can be checked. The tests
 * show that options "0,2,0" give a boat build and "0,0,1" a debug build.
 */
#include "core/ConfigFiles.h"
#include "core/Startup.h"
#include "support/FakeMainWindow.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A factory returning null makes the component check fail.
class NoComponent : public SerialConversionFactory {
public:
    std::unique_ptr<SerialConversion> create() const override { return nullptr; }
};

const QStringList kConfigNames = {"Analysis", "Car", "GraphDefs", "UserVars"};

// A program tree ready to start: BuildOptions.cfg and the help file at the
// top, the family's four configuration files (unless left out).
struct Installation {
    TestContext t{Family::TK40, Vehicle::Car, false};
    // Windows log into the prompts' shown list, interleaving with messages.
    FakeStartupWindows windows{t.ctx(), t.prompts().shown};

    explicit Installation(const QByteArray &options = "0,0,0", const QStringList &missing = {},
                          const QString &family = "TK40")
    {
        t.services().clock.stepPerRead = 0.05; // so the banner's pause ends
        t.write("BuildOptions.cfg", options);
        t.write("VelmoraHelp.chm", "ITSF");
        for (const QString &name : kConfigNames)
            if (!missing.contains(name))
                t.write(configFile(family, name), "");
    }
    static QString configFile(const QString &family, const QString &name)
    {
        return "programs/Analysis/Configuration/" + family + "_" + name + ".cfg";
    }
    QString path(const QString &relative) const { return t.root() + "/" + relative; }
    bool start(const QString &commandLine = {})
    {
        // Main returns whether start-up went on to the GUI.
        return Main(t.ctx(), t.programFolder(), commandLine, windows);
    }
    // prompts() is not const, hence the cast in this const accessor.
    QStringList shown() const { return const_cast<TestContext &>(t).prompts().shown; }
    bool mainShown() const { return shown().contains("window: main"); }
};

QString notFound(const QString &name)
{
    return "message: A crutial system file could not be found (" + name +
           "), it has now been created but you will have to re-start";
}

} // namespace

TEST(Main, SystemFileChecksDecideWhetherStartUpGoesOn)
{
    // The ending used for the Analysis and Car messages, with two spaces after the comma; the
    // UserVars message has one.
    const QString twoBlanks = "),  a reboot or re-installation may be required";
    struct Case {
        const char *what;
        QStringList missing;     // configuration files left out
        QString readOnly;        // configuration file made read-only, its keys kept as they are
        QString help;            // "missing", or "folder": there but not readable
        bool componentFails;
        bool starts;
        QStringList messages;    // every message and question, in order
    };
    // Missing files are reported one by one and start-up still goes on, while a read-only file, a
    // missing or unreadable help file, or a failing component stops it.
    const Case cases[] = {
        {"one missing file", {"Analysis"}, {}, {}, false, true, {notFound("TK40_Analysis")}},
        {"two missing files", {"UserVars", "Car"}, {}, {}, false, true,
         {notFound("TK40_Car"), notFound("TK40_UserVars")}},
        {"read-only analysis options", {}, "Analysis", {}, false, false,
         {"message: A crutial system file cannot be accessed (TK40_Analysis" + twoBlanks}},
        {"read-only vehicle options", {}, "Car", {}, false, false,
         {"message: A crutial system file cannot be accessed (TK40_Car" + twoBlanks}},
        {"read-only user channels", {}, "UserVars", {}, false, false,
         {"message: A crutial system file cannot be accessed (TK40_UserVars), a reboot or re-installation may be required"}},
        {"missing help file", {}, {}, "missing", false, false,
         {"message: The system help file cannot be accessed (VelmoraHelp), a reboot or re-installation may be required"}},
        {"unreadable help file", {}, {}, "folder", false, false,
         {"message: The system help file cannot be accessed (VelmoraHelp), a reboot or re-installation may be required"}},
        {"failing component, before the file checks", {"Car"}, {}, {}, true, false,
         {"ask: An error occoured whilst communicating with \"ExternalSerialConversion.dll\"  "}},
    };
    for (const Case &c : cases) {
        Installation inst("0,0,0", c.missing);
        NoComponent none;
        if (c.componentFails)
            inst.t.ctx().serialConversion = &none;
        // An "S:" key of a channel the component no longer reports: the
        // start-up rewrite drops it from a file it may write.
        const QByteArray keys = "\"S:Gone\",\"0\"\r\n";
        // Computed for every case but only used when a file is made read-only.
        const QString readOnly = inst.path(Installation::configFile("TK40", c.readOnly));
        if (!c.readOnly.isEmpty()) {
            inst.t.write(Installation::configFile("TK40", c.readOnly), keys);
            QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
        }
        if (!c.help.isEmpty())
            QFile::remove(inst.path("VelmoraHelp.chm"));
        if (c.help == "folder")
            QDir().mkpath(inst.path("VelmoraHelp.chm"));

        EXPECT_EQ(inst.start(), c.starts) << c.what;
        EXPECT_EQ(inst.mainShown(), c.starts) << c.what;
        // Window entries are dropped so only messages, questions and notices are compared.
        QStringList prompts = inst.shown().filter(QRegularExpression("^(message|ask|notice): "));
        EXPECT_EQ(prompts, c.messages) << c.what;
        // Missing files are created by the file checks, which a failed component check never reaches.
        for (const QString &name : c.missing)
            EXPECT_EQ(QFile::exists(inst.path(Installation::configFile("TK40", name))), !c.componentFails) << c.what;
        if (!c.readOnly.isEmpty()) {
            // A read-only file keeps its S:Gone key, so the rewrite never touched it.
            EXPECT_EQ(TempDir::read(readOnly), keys) << c.what;
        }
    }
}

TEST(Main, ConfigurationFileThatCannotBeCreatedEndsStartUp)
{
    Installation inst("0,0,0", {"Analysis"});
    // A file where the Configuration folder should be: nothing can be created in it.
    QDir(inst.path("programs/Analysis/Configuration")).removeRecursively();
    // A plain file now sits at the Configuration folder's path.
    inst.t.write("programs/Analysis/Configuration", "");
    EXPECT_FALSE(inst.start());
    EXPECT_EQ(inst.t.prompts().texts(),
              (QStringList{notFound("TK40_Analysis").mid(9),
                           "The system file could not be created, Analysis program will have to abort"}));
    EXPECT_FALSE(inst.mainShown());
}

TEST(Main, NoOptionsFileStartsTheTk7CarBuildWithItsFiles)
{
    Installation inst("0,0,0", {}, "TK7");
    // Without BuildOptions.cfg the build falls back to a TK7 car.
    QFile::remove(inst.path("BuildOptions.cfg"));
    EXPECT_TRUE(inst.start());
    EXPECT_EQ(inst.t.ctx().flags.family(), Family::TK7);
    EXPECT_EQ(inst.t.ctx().flags.vehicle(), Vehicle::Car);
    EXPECT_EQ(inst.windows.main.caption, "Kv Analysis - Car/TK7/1.0.0");
}

TEST(Main, FirstStartShowsTheFirstRunScreenAndSetsTheFolders)
{
    Installation inst;
    ASSERT_TRUE(inst.start());
    // The first-run screen comes after the main window.
    EXPECT_EQ(inst.shown().filter("window: "),
              (QStringList{"window: banner", "window: banner hidden", "window: main", "window: first run"}));
    AppContext &ctx = inst.t.ctx();
    for (const char *key : {"RunPath", "ExportPath", "CarPath"})
        EXPECT_EQ(GetConfigString(ctx, ctx.paths.AnalysisCfgPath, key), inst.t.programFolder()) << key;
    EXPECT_EQ(TempDir::read(ctx.paths.FirstRunMarkerPath), "Analysis has been run\r\n");

    // The second start of the same installation.
    ScriptedServices again;
    again.clock.stepPerRead = 0.05;
    AppContext second(again.services());
    FakeStartupWindows windows(second, again.prompts.shown);
    // RunPath is changed between the starts to show the second start leaves it alone.
    SetConfigString(ctx, ctx.paths.AnalysisCfgPath, "RunPath", "/elsewhere");
    // A second context on the same folder finds the first-run marker, so no first-run screen and
    // no folder reset.
    ASSERT_TRUE(Main(second, inst.t.programFolder(), {}, windows));
    EXPECT_FALSE(again.prompts.shown.contains("window: first run"));
    EXPECT_EQ(GetConfigString(second, second.paths.AnalysisCfgPath, "RunPath"), "/elsewhere");
}

TEST(Main, BannerIsHeldUnlessInDevelopmentMode)
{
    for (const bool interp : {false, true}) {
        Installation inst;
        // "<interp>" on the command line marks development mode, where the banner is not held.
        ASSERT_TRUE(inst.start(interp ? "<interp>" : ""));
        const int idles = inst.t.services().events.idles;
        if (interp) {
            EXPECT_EQ(idles, 0);
        } else {
            // Outside development mode the banner waits at least 1.5 clock seconds, idling the
            // event loop meanwhile.
            EXPECT_GE(inst.t.services().clock.time, 1.5);
            EXPECT_GT(idles, 0);
        }
    }
}

TEST(Main, DebugLogStartsWithTheBannerLineAfterTheCommandLineFileIsChecked)
{
    Installation inst("0,0,1");
    const QString run = inst.t.write("runs/lap.run", "x");
    QString loaded;
    inst.t.ctx().hooks.LoadDataFromFile = [&](AppContext &, const QString &file) { loaded = file; };
    // "<f:path>" names a run file to load at start-up.
    ASSERT_TRUE(inst.start("<f:" + run + ">"));
    EXPECT_TRUE(inst.t.debugLog().startsWith("**** System Started ****\r\n"));
    EXPECT_EQ(loaded, run);
}

TEST(Main, DebugBuildLogsTheStartAndSaysSo)
{
    Installation inst("0,0,1");
    // A log left by an earlier start must be replaced, not appended to.
    inst.t.write("programs/Analysis/Analysis.log", "the previous run's log\r\n");
    ASSERT_TRUE(inst.start("<kart>"));
    const QString log = QString::fromLatin1(inst.t.debugLog());
    const QString head = "**** System Started ****\r\nprogram started from menu, <kart>\r\n\r\nprogram version: 1.0\r\n"
                         "application root: " + inst.t.programFolder() + "\r\nFile to autoload: \r\n\r\n";
    EXPECT_TRUE(log.startsWith(head)) << log.left(400).toStdString();
    EXPECT_FALSE(log.contains("previous run"));
    // The debug log includes the system description, whose processor line comes from the scripted
    // host.
    EXPECT_TRUE(log.contains("CPU: Intel Pentium"));
    for (const char *line : {"check the external serial file", "check the availability of the file system",
                             "show the start banner", "hide the start banner", "load the main form",
                             "the main form has been loaded", "main form now loaded",
                             "System initialised... hand over to the GUI"})
        EXPECT_TRUE(log.contains(QString(line) + "\r\n")) << line;
    // The debug log's steps end with the closing line of the main module.
    EXPECT_TRUE(log.endsWith("End Of main module.\r\n"));
    EXPECT_TRUE(inst.t.prompts().texts().contains(
        "Debugging to file has been enabled, this will generate a .log file in the Analysis program directory of "
        "program activity, it will also cause the program to run more slowly - please be patient!"));
}

TEST(Main, NormalBuildWritesNoLog)
{
    Installation inst("0,0,0");
    ASSERT_TRUE(inst.start());
    EXPECT_FALSE(QFile::exists(inst.t.ctx().paths.DebugLogPath));
}

TEST(Main, CommandLineRunFileIsLoadedLast)
{
    Installation inst;
    const QString run = inst.t.write("runs/one.run", "run");
    inst.t.ctx().hooks.LoadDataFromFile = [&](AppContext &, const QString &file) {
        inst.t.prompts().shown << "load: " + file;
    };
    // "<debug>" enables debugging to file from the command line even with options "0,0,0".
    ASSERT_TRUE(inst.start("<debug> <f:" + run + ">"));
    const QStringList shown = inst.shown();
    ASSERT_TRUE(shown.contains("load: " + run));
    // The run file is loaded after both the first-run screen and the debugging notice.
    EXPECT_GT(shown.indexOf("load: " + run), shown.indexOf("window: first run"));
    EXPECT_GT(shown.indexOf("load: " + run), shown.indexOf(QRegularExpression("^notice: Debugging to file.*")));
}

TEST(Main, MenusAfterStartUpFollowTheBuildAndTheOptionLimits)
{
    // Boat: the per-build menus show the reference lap options, the option
    // limits at the end of start-up hide them again.
    Installation inst("0,2,0");
    ASSERT_TRUE(inst.start());
    FakeMainWindow &main = inst.windows.main;
    EXPECT_EQ(main.caption, "Kv Analysis - Boat/TK40/1.0.0");
    EXPECT_EQ(main.itemCaption("mnuCarOptions"), "&Boat");
    EXPECT_FALSE(main.visible("mnuRefOptions"));
    EXPECT_FALSE(main.visible("MnuExportRaw"));
    // Raw export is both hidden and disabled outside a debug build.
    EXPECT_TRUE(main.disabled.contains("MnuExportRaw"));

    Installation debug("0,0,1");
    ASSERT_TRUE(debug.start());
    // A debug build shows the raw export menu.
    EXPECT_TRUE(debug.windows.main.visible("MnuExportRaw"));
}

/*
 * Runs ParseCommandLine over whole argument lists, with one table of cases for each rule. The
 * tables cover lines it accepts and the options they set, and lines it rejects with their exact
 * error and exit code. They also cover lines without an unattended option, whose unknown arguments
 * become notes, and rejected lines that still report silent and check. Each case runs under
 * SCOPED_TRACE so a failure names its case. The last test feeds every option the help text names
 * back into the parser, so the help and the parser cannot drift apart.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include "MainUnit.h"

using Args = std::vector<std::string>;

// An empty line names no option, so NoOptionBesidesRemove holds with remove false, and exitCode
// keeps its default Done.
TEST(CommandLine, NoArgumentKeepsTheInteractiveRun) {
  CommandLineResult result = ParseCommandLine({});
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.options.interactiveAsBefore());
  EXPECT_EQ(result.exitCode, ExitCode::Done);
}

// /Remove is no unattended option, so the line is not strict and IgnoredNote decides: it compares
// the raw first argument to "/Remove" with SameTextAscii, so any letter case passes and remove is
// set, which makes interactiveAsBefore false.
TEST(CommandLine, RemoveAloneIsTheRemovalOfOldInAnyCase) {
  for (const char* spelling : {"/Remove", "/REMOVE", "/remove"}) {
    SCOPED_TRACE(spelling);
    CommandLineResult result = ParseCommandLine({spelling});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.options.remove);
    EXPECT_FALSE(result.options.silent);
    EXPECT_FALSE(result.options.interactiveAsBefore());
  }
}

// Every field of CommandLineOptions is compared below, so an option that sets more than its own
// field fails its case.
TEST(CommandLine, AcceptedLines) {
  struct Case {
    const char* name;
    Args arguments;
    CommandLineOptions expected;
  };
  // Builds the expected options from the defaults plus what one lambda changes, so a case names
  // only the fields it expects to be set.
  auto with = [](auto change) {
    CommandLineOptions options;
    change(options);
    return options;
  };
  // Worked example of a repeat: "/Log=C:\a.log" then "/LOG=c:\A.LOG" is repeated, but
  // SameTextAscii finds the values alike, so no error is raised and the first value stays.
  // "/Log=..." alone is not strict; IgnoredNote returns nothing for a known option other than
  // Remove, so it is parsed as usual.
  Case cases[] = {
      {"silent with answers and log",
       {"/Silent", "/AcceptLicense", "/Answers=C:\\deploy\\answers.ini", "/Log=C:\\logs\\setup.log"},
       with([](CommandLineOptions& o) {
         o.silent = o.acceptLicense = true;
         o.answersFile = "C:\\deploy\\answers.ini";
         o.logFile = "C:\\logs\\setup.log";
       })},
      {"dash and any case", {"-silent", "-ACCEPTLICENSE", "-addon", "-IgnoreRunningIDE"},
       with([](CommandLineOptions& o) { o.silent = o.acceptLicense = o.addOn = o.ignoreRunningIde = true; })},
      {"value with blanks as the C runtime hands it over", {"/Answers=C:\\My Files\\a b.ini"},
       with([](CommandLineOptions& o) { o.answersFile = "C:\\My Files\\a b.ini"; })},
      {"value whose quotes were kept", {"/Log=\"C:\\My Logs\\setup.log\""},
       with([](CommandLineOptions& o) { o.logFile = "C:\\My Logs\\setup.log"; })},
      {"whole argument quoted", {"\"/SaveAnswers=C:\\x y\\a.ini\""},
       with([](CommandLineOptions& o) { o.saveAnswersFile = "C:\\x y\\a.ini"; })},
      {"silent removal with preview", {"/Remove", "/Silent", "/Preview"},
       with([](CommandLineOptions& o) { o.remove = o.silent = o.preview = true; })},
      {"with an unattended option the removal may stand anywhere", {"/Silent", "-remove"},
       with([](CommandLineOptions& o) { o.remove = o.silent = true; })},
      {"a window's preview of the removal", {"/Preview", "/Remove"},
       with([](CommandLineOptions& o) { o.remove = o.preview = true; })},
      {"help", {"/?"}, with([](CommandLineOptions& o) { o.help = true; })},
      {"help with a dash", {"-?"}, with([](CommandLineOptions& o) { o.help = true; })},
      {"a flag twice", {"/Silent", "/silent"}, with([](CommandLineOptions& o) { o.silent = true; })},
      {"a value twice alike", {"/Log=C:\\a.log", "/LOG=c:\\A.LOG"},
       with([](CommandLineOptions& o) { o.logFile = "C:\\a.log"; })},
      {"check", {"/Check"}, with([](CommandLineOptions& o) { o.check = true; })},
      {"check with its log, any case", {"-CHECK", "/Log=C:\\check.log"},
       with([](CommandLineOptions& o) {
         o.check = true;
         o.logFile = "C:\\check.log";
       })},
      {"pack, logged and silent", {"/Pack=C:\\out\\Norvik Setup.exe", "-silent", "/Log=C:\\pack.log"},
       with([](CommandLineOptions& o) {
         o.packFile = "C:\\out\\Norvik Setup.exe";
         o.silent = true;
         o.logFile = "C:\\pack.log";
       })},
      {"pack in any case, quoted", {"-PACK=\"D:\\x y.exe\""}, with([](CommandLineOptions& o) { o.packFile = "D:\\x y.exe"; })},
  };
  // ASSERT_TRUE returns from the whole test when a line is rejected, so later cases stay unchecked
  // until it passes; the streamed error tells why.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandLineResult result = ParseCommandLine(c.arguments);
    ASSERT_TRUE(result.ok) << result.error;
    const CommandLineOptions& o = result.options;
    EXPECT_EQ(o.silent, c.expected.silent);
    EXPECT_EQ(o.acceptLicense, c.expected.acceptLicense);
    EXPECT_EQ(o.remove, c.expected.remove);
    EXPECT_EQ(o.preview, c.expected.preview);
    EXPECT_EQ(o.addOn, c.expected.addOn);
    EXPECT_EQ(o.ignoreRunningIde, c.expected.ignoreRunningIde);
    EXPECT_EQ(o.help, c.expected.help);
    EXPECT_EQ(o.answersFile, c.expected.answersFile);
    EXPECT_EQ(o.saveAnswersFile, c.expected.saveAnswersFile);
    EXPECT_EQ(o.logFile, c.expected.logFile);
    EXPECT_EQ(o.check, c.expected.check);
    // A check is no run of the page as before.
    if (o.check) {
      // A set check fails NoOptionBesidesRemove, so interactiveAsBefore is false.
      EXPECT_FALSE(o.interactiveAsBefore());
    }
    EXPECT_EQ(o.packFile, c.expected.packFile);
  }
}

// Strictness is decided from the whole line before the loop, so in {"/Bogus", "/AcceptLicense"}
// the unknown option fails although the option that makes the line strict comes after it. "/Log="
// fails even on a line that is not strict, because only an unknown or misplaced /Remove argument
// is let through. "/Log=\"\"" trims to two quotes, which Unquote empties. The error label uses the
// table's spelling "/Remove", while the quoted raw text keeps "/remove=". With /Pack, the option
// named is the first one in RunOption's order.
TEST(CommandLine, RejectedLinesNameTheOptionAndExitWithOne) {
  struct Case {
    Args arguments;
    const char* error;
  } cases[] = {
      {{"/Silent", "/Quiet"}, "Unknown option \"/Quiet\" (see /?)."},
      {{"/Silent", "-Sil"}, "Unknown option \"-Sil\" (see /?)."},
      {{"/Bogus", "/AcceptLicense"}, "Unknown option \"/Bogus\" (see /?)."},
      {{"/Answers=C:\\a.ini", "/Bogus"}, "Unknown option \"/Bogus\" (see /?)."},
      {{"/Preview", "/Bogus"}, "Unknown option \"/Bogus\" (see /?)."},
      {{"-addon", "/Bogus"}, "Unknown option \"/Bogus\" (see /?)."},
      {{"/IgnoreRunningIde", "/Bogus"}, "Unknown option \"/Bogus\" (see /?)."},
      {{"/Silent", "answers.ini"}, "Unexpected argument \"answers.ini\": options start with \"/\" (see /?)."},
      {{"/Silent", "/"}, "Unexpected argument \"/\": options start with \"/\" (see /?)."},
      {{"/Answers"}, "Option /Answers needs a value: /Answers=FILE."},
      {{"/Log="}, "Option /Log needs a value: /Log=FILE."},
      {{"/Log=\"\""}, "Option /Log needs a value: /Log=FILE."},
      {{"/Silent=yes"}, "Option /Silent takes no value: \"/Silent=yes\"."},
      {{"/Silent", "/remove="}, "Option /Remove takes no value: \"/remove=\"."},
      {{"/Log=a.log", "/Log=b.log"}, "Option /Log is given twice with different values: \"a.log\" and \"b.log\"."},
      {{"/Remove", "/Answers=C:\\a.ini"}, "Option /Answers cannot be used with /Remove: a removal has no choices."},
      {{"/Remove", "/SaveAnswers=C:\\a.ini"},
       "Option /SaveAnswers cannot be used with /Remove: a removal has no choices."},
      {{"/Preview", "/SaveAnswers=C:\\a.ini"},
       "Option /SaveAnswers cannot be used with /Preview: a preview writes nothing."},
      {{"/Check", "/Bogus"}, "Unknown option \"/Bogus\" (see /?)."},
      {{"/Check", "notes.txt"}, "Unexpected argument \"notes.txt\": options start with \"/\" (see /?)."},
      {{"/Check=yes"}, "Option /Check takes no value: \"/Check=yes\"."},
      {{"/Check", "/Silent"}, "Option /Check runs alone: only /Log may go with it."},
      {{"/Remove", "/Check"}, "Option /Check runs alone: only /Log may go with it."},
      {{"/Check", "/Preview"}, "Option /Check runs alone: only /Log may go with it."},
      {{"/Check", "/Answers=C:\\a.ini"}, "Option /Check runs alone: only /Log may go with it."},
      {{"/Check", "/?"}, "Option /Check runs alone: only /Log may go with it."},
      // Packing reads the medium and writes one file: nothing of a run fits it.
      {{"/Pack"}, "Option /Pack needs a value: /Pack=FILE."},
      {{"/Pack=a.exe", "/Bogus"}, "Unknown option \"/Bogus\" (see /?)."},
      {{"/Pack=a.exe", "/Pack=b.exe"}, "Option /Pack is given twice with different values: \"a.exe\" and \"b.exe\"."},
      {{"/Pack=a.exe", "/Remove"}, "Option /Pack cannot be used with /Remove: packing installs and removes nothing."},
      {{"/Preview", "/Pack=a.exe"}, "Option /Pack cannot be used with /Preview: packing installs and removes nothing."},
      {{"/Pack=a.exe", "/AcceptLicense"},
       "Option /Pack cannot be used with /AcceptLicense: packing installs and removes nothing."},
      {{"/Pack=a.exe", "/Answers=C:\\a.ini"},
       "Option /Pack cannot be used with /Answers: packing installs and removes nothing."},
      {{"/Pack=a.exe", "/SaveAnswers=C:\\a.ini"},
       "Option /Pack cannot be used with /SaveAnswers: packing installs and removes nothing."},
      {{"/Pack=a.exe", "/AddOn"}, "Option /Pack cannot be used with /AddOn: packing installs and removes nothing."},
      {{"/Pack=a.exe", "/IgnoreRunningIde"},
       "Option /Pack cannot be used with /IgnoreRunningIde: packing installs and removes nothing."},
  };
  // Failure sets ExitCode::BadCommandLine on every rejection. EXPECT rather than ASSERT lets every
  // case run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    CommandLineResult result = ParseCommandLine(c.arguments);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.exitCode, ExitCode::BadCommandLine);
  }
}

// Without an unattended option the program is what it always was: what it does not know is left
// alone (a /Log file names it), and only a first argument "/Remove" starts the removal, as
// start-up itself decides.
TEST(CommandLine, WithoutUnattendedOptionsWhatIsNotKnownIsIgnored) {
  // IgnoredNote writes these two tails. Each expected note is "Argument ignored: \"" plus the raw
  // argument plus one tail.
  const std::string notAnOption = "\" is not an option of this program (see /?).";
  const std::string notFirst = "\": only \"/Remove\" as the first argument starts the removal.";
  struct Case {
    Args arguments;
    bool remove;
    std::string logFile;
    std::vector<std::string> ignored;
  } cases[] = {
      {{"/Bogus"}, false, "", {"Argument ignored: \"/Bogus" + notAnOption}},
      {{"answers.ini"}, false, "", {"Argument ignored: \"answers.ini" + notAnOption}},
      {{"/"}, false, "", {"Argument ignored: \"/" + notAnOption}},
      {{"/Remove", "/Bogus"}, true, "", {"Argument ignored: \"/Bogus" + notAnOption}},
      {{"/Bogus", "/Remove"}, false, "",
       {"Argument ignored: \"/Bogus" + notAnOption, "Argument ignored: \"/Remove" + notFirst}},
      {{"-Remove"}, false, "", {"Argument ignored: \"-Remove" + notFirst}},
      {{"/Log=C:\\a.log", "/Remove"}, false, "C:\\a.log", {"Argument ignored: \"/Remove" + notFirst}},
      {{"/Remove", "/Log=C:\\a.log", "/Bogus"}, true, "C:\\a.log", {"Argument ignored: \"/Bogus" + notAnOption}},
  };
  // Worked example: {"/Log=C:\a.log", "/Remove"} keeps the log file, but /Remove is at index 1, so
  // it becomes a note and remove stays false. "/" is shorter than two characters, so OptionNamed
  // finds no option.
  for (const Case& c : cases) {
    // Only the first two arguments are traced, which is enough to tell these cases apart.
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : std::string()));
    CommandLineResult result = ParseCommandLine(c.arguments);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.options.remove, c.remove);
    EXPECT_EQ(result.options.logFile, c.logFile);
    // Notes come in argument order, one for each argument left alone.
    EXPECT_EQ(result.options.ignored, c.ignored);
    EXPECT_FALSE(result.options.silent);
  }
  // Nothing but ignored arguments: the program runs as it always did.
  EXPECT_TRUE(ParseCommandLine({"/Bogus", "-Remove"}).options.interactiveAsBefore());
}

// A wrong line's error goes to the log when the line asks for silence in any of the forms the
// parser takes, to the console when it asks for a check, to a message box otherwise.
TEST(CommandLine, AWrongLineKnowsWhetherItWasSilentOrACheck) {
  // NamesOption sets silent and check over the whole line before parsing, so they hold on a failed
  // line too. OptionNamed unquotes and drops the text after "=", so "\"/Silent\"" and "-check=1"
  // count.
  struct Case {
    Args arguments;
    bool silent;
    // Defaults to false, so most cases leave it out.
    bool check = false;
  } cases[] = {
      {{"/Silent", "/Bogus"}, true},       {{"-SILENT", "/Bogus"}, true}, {{"/Silent=yes"}, true},
      {{"\"/Silent\"", "/Log"}, true},     {{"/Preview", "/Bogus"}, false},
      {{"/Check", "/Bogus"}, false, true}, {{"-check=1"}, false, true},   {{"/Silent", "/Check"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    CommandLineResult result = ParseCommandLine(c.arguments);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.silent, c.silent);
    EXPECT_EQ(result.check, c.check);
  }
}

// Each option must start a line after a line break and be followed by a tab; the text before the
// first break is the heading.
TEST(CommandLine, HelpTextNamesEveryOption) {
  std::string help = CommandLineHelpText();
  for (const char* option : {"/Silent", "/AcceptLicense", "/Answers=FILE", "/SaveAnswers=FILE", "/Log=FILE",
                             "/Remove", "/Preview", "/AddOn", "/IgnoreRunningIde", "/Check", "/Pack=FILE", "/?"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.find(std::string("\n") + option + "\t"), std::string::npos);
    // Every option the help names is one the parser takes.
    std::string name = option;
    // With no "=", find returns npos and substr keeps the whole name.
    name = name.substr(0, name.find('='));
    // A value option alone fails with "needs a value", and a flag with "=x" fails as taking no
    // value, so each kind gets the form it accepts.
    const bool takesValue = name == "/Answers" || name == "/SaveAnswers" || name == "/Log" || name == "/Pack";
    EXPECT_TRUE(ParseCommandLine({takesValue ? name + "=x" : name}).ok);
  }
}

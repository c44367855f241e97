#include "CommandLine.h"

#include "AnsiText.h"
#include "MainUnit.h"

namespace {

enum class Takes { Nothing, Value };

struct OptionSpec {
  const char* name;
  Takes takes;
  bool CommandLineOptions::*flag;          // options without a value
  std::string CommandLineOptions::*value;  // options with a value
};

const OptionSpec kOptions[] = {
    {"Silent", Takes::Nothing, &CommandLineOptions::silent, nullptr},
    {"AcceptLicense", Takes::Nothing, &CommandLineOptions::acceptLicense, nullptr},
    {"Answers", Takes::Value, nullptr, &CommandLineOptions::answersFile},
    {"SaveAnswers", Takes::Value, nullptr, &CommandLineOptions::saveAnswersFile},
    {"Log", Takes::Value, nullptr, &CommandLineOptions::logFile},
    {"Remove", Takes::Nothing, &CommandLineOptions::remove, nullptr},
    {"Preview", Takes::Nothing, &CommandLineOptions::preview, nullptr},
    {"AddOn", Takes::Nothing, &CommandLineOptions::addOn, nullptr},
    {"IgnoreRunningIde", Takes::Nothing, &CommandLineOptions::ignoreRunningIde, nullptr},
    {"Check", Takes::Nothing, &CommandLineOptions::check, nullptr},
    {"Pack", Takes::Value, nullptr, &CommandLineOptions::packFile},
    {"?", Takes::Nothing, &CommandLineOptions::help, nullptr},
};

const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& option : kOptions)
    if (SameTextAscii(name, option.name)) return &option;
  return nullptr;
}

// The options written for a run that nobody watches, or whose outcome matters to whoever started
// it: with one of them the whole line is read strictly.
const char* const kUnattendedOptions[] = {"Silent", "AcceptLicense",    "Answers", "Preview",
                                          "AddOn",  "IgnoreRunningIde", "Check", "Pack"};

// The C runtime removes the quotes of "/Log="C:\My Logs\a.log""; a caller that passes the raw
// text on may keep them, around the value or around the whole argument.
std::string Unquote(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The option an argument names ("/Log=x" names Log), or nothing when it is no option.
const OptionSpec* OptionNamed(const std::string& raw) {
  std::string argument = Unquote(raw);
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return nullptr;
  size_t equals = argument.find('=');
  return FindOption(argument.substr(1, equals == std::string::npos ? std::string::npos : equals - 1));
}

bool NamesOption(const std::vector<std::string>& arguments, const char* name) {
  for (const std::string& argument : arguments) {
    const OptionSpec* option = OptionNamed(argument);
    if (option && SameTextAscii(option->name, name)) return true;
  }
  return false;
}

bool HasUnattendedOption(const std::vector<std::string>& arguments) {
  for (const char* name : kUnattendedOptions)
    if (NamesOption(arguments, name)) return true;
  return false;
}

// Without an unattended option the program is the one it always was: an argument it does not
// know is left alone, and the removal is only a first "/Remove", as start-up decides it.
std::string IgnoredNote(const std::vector<std::string>& arguments, size_t index) {
  const std::string& raw = arguments[index];
  const OptionSpec* option = OptionNamed(raw);
  if (!option) return "Argument ignored: \"" + raw + "\" is not an option of this program (see /?).";
  // As the Add/Remove Programs entry passes it: "/Remove" in any letter case, first.
  if (option->flag == &CommandLineOptions::remove && !(index == 0 && SameTextAscii(raw, "/Remove")))
    return "Argument ignored: \"" + raw + "\": only \"/Remove\" as the first argument starts the removal.";
  return "";
}

CommandLineResult Failure(const std::string& error) {
  CommandLineResult result;
  result.error = error;
  result.exitCode = ExitCode::BadCommandLine;
  return result;
}

bool NoOptionBesidesRemove(const CommandLineOptions& o) {
  return !o.silent && !o.acceptLicense && !o.preview && !o.addOn && !o.ignoreRunningIde && !o.help && !o.check &&
         o.answersFile.empty() && o.saveAnswersFile.empty() && o.logFile.empty() && o.packFile.empty();
}

// The options of an installation or removal run, which neither a check nor packing makes: the
// first one given, or nothing.
const char* RunOption(const CommandLineOptions& o) {
  if (o.remove) return "/Remove";
  if (o.preview) return "/Preview";
  if (o.acceptLicense) return "/AcceptLicense";
  if (!o.answersFile.empty()) return "/Answers";
  if (!o.saveAnswersFile.empty()) return "/SaveAnswers";
  if (o.addOn) return "/AddOn";
  if (o.ignoreRunningIde) return "/IgnoreRunningIde";
  return nullptr;
}

}  // namespace

bool CommandLineOptions::interactiveAsBefore() const { return !remove && NoOptionBesidesRemove(*this); }

bool CommandLineOptions::removalAsBefore() const { return remove && NoOptionBesidesRemove(*this); }

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLineResult result;
  CommandLineOptions& options = result.options;
  std::vector<const OptionSpec*> seen;
  const bool strict = HasUnattendedOption(arguments);
  result.silent = NamesOption(arguments, "Silent");
  result.check = NamesOption(arguments, "Check");
  auto fail = [&result](const std::string& error) {
    CommandLineResult failed = Failure(error);
    failed.silent = result.silent;
    failed.check = result.check;
    return failed;
  };
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string& raw = arguments[index];
    if (!strict) {
      std::string note = IgnoredNote(arguments, index);
      if (!note.empty()) {
        options.ignored.push_back(note);
        continue;
      }
    }
    std::string argument = Unquote(raw);
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-'))
      return fail("Unexpected argument \"" + raw + "\": options start with \"/\" (see /?).");
    size_t equals = argument.find('=');
    std::string name = argument.substr(1, equals == std::string::npos ? std::string::npos : equals - 1);
    const OptionSpec* option = FindOption(name);
    if (!option) return fail("Unknown option \"" + raw + "\" (see /?).");
    std::string label = std::string("/") + option->name;
    bool repeated = false;
    for (const OptionSpec* earlier : seen) repeated = repeated || earlier == option;
    seen.push_back(option);

    if (option->takes == Takes::Nothing) {
      if (equals != std::string::npos) return fail("Option " + label + " takes no value: \"" + raw + "\".");
      options.*(option->flag) = true;
      continue;
    }
    std::string value = equals == std::string::npos ? std::string() : Unquote(Trim(argument.substr(equals + 1)));
    if (Trim(value).empty()) return fail("Option " + label + " needs a value: " + label + "=FILE.");
    std::string& slot = options.*(option->value);
    // Only a different value is a conflict: a tool that repeats an option with the same file is harmless.
    if (repeated && !SameTextAscii(slot, value))
      return fail("Option " + label + " is given twice with different values: \"" + slot + "\" and \"" + value +
                     "\".");
    if (!repeated) slot = value;
  }

  // Combinations that could only mislead: the removal reads no choices, and a preview writes nothing.
  if (options.remove && !options.answersFile.empty())
    return fail("Option /Answers cannot be used with /Remove: a removal has no choices.");
  if (options.remove && !options.saveAnswersFile.empty())
    return fail("Option /SaveAnswers cannot be used with /Remove: a removal has no choices.");
  if (options.preview && !options.saveAnswersFile.empty())
    return fail("Option /SaveAnswers cannot be used with /Preview: a preview writes nothing.");
  // A check runs nothing else: any other option would say that it did.
  if (options.check && (RunOption(options) || options.silent || options.help || !options.packFile.empty()))
    return fail("Option /Check runs alone: only /Log may go with it.");
  if (const char* other = options.packFile.empty() ? nullptr : RunOption(options))
    return fail(std::string("Option /Pack cannot be used with ") + other + ": packing installs and removes nothing.");

  result.ok = true;
  return result;
}

std::string CommandLineHelpText() {
  return "Options (\"/\" or \"-\", any case; quote a FILE that holds blanks):\r\n"
         "/Silent\tno window; the saved choices or the defaults, changed by /Answers\r\n"
         "/AcceptLicense\taccept the licence (needed with /Silent when a licence ships)\r\n"
         "/Answers=FILE\tthe page's choices from an ini file\r\n"
         "/SaveAnswers=FILE\twrite the choices made on the page to an ini file\r\n"
         "/Log=FILE\twrite a UTF-8 text log of the run\r\n"
         "/Remove\tremove the installation\r\n"
         "/Preview\tchange nothing: show the plan of the installation or removal (silent: in the log)\r\n"
         "/AddOn\tinstall the add-on in a silent run\r\n"
         "/IgnoreRunningIde\tgo on in a silent run although the IDE is running\r\n"
         "/Check\tcheck the medium beside the program, change nothing, print every finding\r\n"
         "/Pack=FILE\tpack this program and the medium beside it into one program file\r\n"
         "/?\tshow this text";
}

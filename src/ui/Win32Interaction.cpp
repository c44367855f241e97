#include "Win32Interaction.h"

#include <shellapi.h>
#include <ole2.h>
#include <shlobj.h>

#include "AnsiText.h"
#include "FileSystem.h"
#include "LicenseUnit.h"
#include "PathList.h"
#include "SetupWindow.h"

namespace {

// OLE for the calling thread while it lives, as the new-style folder chooser wants it;
// uninitialised only when the initialisation succeeded.
class ScopedOleInit {
 public:
  ScopedOleInit() : result_(OleInitialize(nullptr)) {}
  ~ScopedOleInit() {
    if (SUCCEEDED(result_)) OleUninitialize();
  }
  ScopedOleInit(const ScopedOleInit&) = delete;
  ScopedOleInit& operator=(const ScopedOleInit&) = delete;

 private:
  HRESULT result_;
};

struct ChooserState {
  std::string start;
  std::string selected;  // the folder selected in the tree, kept current
  std::string chosen;    // a folder typed into the edit box, which wins over the selection
  WNDPROC dialogProc = nullptr;
  int selectionRetries = 0;
  bool makesFolders = true;  // false in a preview, which changes nothing
};

// Wine's chooser sometimes stops selecting the start folder part way down its tree, at a folder
// it has not listed in full yet; asked again a moment later it gets there.
constexpr UINT_PTR kSelectStartTimer = 1;
constexpr UINT kSelectStartInterval = 250;  // ms
constexpr int kSelectStartRetries = 8;

// True while the selection is one of the start folder's parents: the chooser fell short of it.
bool StoppedShortOfStart(const ChooserState& state) {
  if (state.selected.empty()) return true;
  std::string parent = state.selected.back() == '\\' ? state.selected : state.selected + "\\";
  return state.start.size() > parent.size() && StartsWithAscii(state.start, parent);
}

const char kStateProperty[] = "SetupChooserState";

std::string PathOfIdList(LPCITEMIDLIST list) {
  char path[MAX_PATH] = {};
  if (!list || !SHGetPathFromIDListA(list, path)) return {};
  return path;
}

// A typed folder that exists is taken; one that does not is created with its parents when the
// user agrees, or, where no folders are made, taken as it is. False keeps the chooser open.
bool AcceptTypedFolder(HWND dialog, const std::string& folder, ChooserState* state) {
  if (!IsDirectory(folder) && state->makesFolders) {
    int answer = MessageBoxA(dialog, ("The folder \"" + folder + "\" does not exist.\r\nCreate it?").c_str(),
                             "Confirm", MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return false;
    SHCreateDirectoryExA(dialog, folder.c_str(), nullptr);
    if (!IsDirectory(folder)) {
      MessageBoxA(dialog, ("The folder \"" + folder + "\" cannot be created.").c_str(), "Error",
                  MB_OK | MB_ICONERROR);
      return false;
    }
  }
  state->chosen = NormalFolderPath(folder);
  return true;
}

BOOL CALLBACK FindEditBox(HWND child, LPARAM data) {
  char className[32] = {};
  GetClassNameA(child, className, sizeof(className));
  if (lstrcmpiA(className, "Edit") != 0) return TRUE;
  *reinterpret_cast<HWND*>(data) = child;
  return FALSE;
}

// Wine's chooser neither returns a typed path nor reports one that does not exist, so "OK"
// looks at a full path in the edit box first. Relative names are left to the chooser.
LRESULT CALLBACK ChooserDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<ChooserState*>(GetPropA(dialog, kStateProperty));
  if (!state) return DefWindowProcA(dialog, message, wParam, lParam);
  if (message == WM_TIMER && wParam == kSelectStartTimer) {
    if (StoppedShortOfStart(*state) && ++state->selectionRetries <= kSelectStartRetries)
      SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(state->start.c_str()));
    else
      KillTimer(dialog, kSelectStartTimer);
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    HWND edit = nullptr;
    EnumChildWindows(dialog, FindEditBox, reinterpret_cast<LPARAM>(&edit));
    char typed[MAX_PATH * 2] = {};
    if (edit) GetWindowTextA(edit, typed, sizeof(typed));
    std::string folder = TypedFolder(typed, "");
    if (!folder.empty() && !AcceptTypedFolder(dialog, folder, state)) return 0;
  }
  WNDPROC previous = state->dialogProc;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(dialog, kStateProperty);
  }
  return CallWindowProcA(previous, dialog, message, wParam, lParam);
}

int CALLBACK ChooserCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  auto* state = reinterpret_cast<ChooserState*>(data);
  switch (message) {
    case BFFM_INITIALIZED:
      if (!state->start.empty())
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(state->start.c_str()));
      SetPropA(dialog, kStateProperty, state);
      state->dialogProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChooserDialogProc)));
      if (!state->start.empty()) SetTimer(dialog, kSelectStartTimer, kSelectStartInterval, nullptr);
      break;
    case BFFM_SELCHANGED:
      state->selected = PathOfIdList(reinterpret_cast<LPCITEMIDLIST>(lParam));
      break;
    case BFFM_VALIDATEFAILEDA: {
      // Windows: a relative name that names no folder yet, below the selected one.
      std::string folder = TypedFolder(reinterpret_cast<const char*>(lParam), state->selected);
      if (folder.empty()) return 1;
      return AcceptTypedFolder(dialog, folder, state) ? 0 : 1;
    }
  }
  return 0;
}

}  // namespace

UINT MessageBoxFlags(MessageIcon icon, MessageButtons buttons) {
  UINT flags = 0;
  switch (buttons) {
    case MessageButtons::Ok: flags = MB_OK; break;
    case MessageButtons::OkCancel: flags = MB_OKCANCEL; break;
    case MessageButtons::YesNo: flags = MB_YESNO; break;
  }
  switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: flags |= MB_ICONINFORMATION; break;
    case MessageIcon::Warning: flags |= MB_ICONWARNING; break;
    case MessageIcon::Error: flags |= MB_ICONERROR; break;
  }
  return flags;
}

MessageAnswer AnswerOf(int result, MessageButtons buttons) {
  switch (result) {
    case IDOK: return MessageAnswer::Ok;
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    case IDCANCEL: return MessageAnswer::Cancel;
  }
  // A box that could not be shown answers as if declined.
  switch (buttons) {
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::Ok: break;
  }
  return MessageAnswer::Ok;
}

std::string NormalFolderPath(const std::string& path) {
  std::string result;
  size_t i = 0;
  if (path.compare(0, 2, "\\\\") == 0) {
    result = "\\\\";
    i = 2;
  }
  const size_t prefix = result.size();
  for (; i < path.size(); ++i) {
    if (path[i] == '\\' && result.size() > prefix && result.back() == '\\') continue;
    result += path[i];
  }
  bool driveRoot = result.size() == 3 && result[1] == ':';
  if (result.size() > 1 && result.back() == '\\' && !driveRoot && result != "\\\\") result.pop_back();
  return result;
}

std::string TypedFolder(const std::string& typed, const std::string& base) {
  std::string name = typed;
  while (!name.empty() && (name.back() == ' ')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.empty()) return {};
  bool absolute = (name.size() >= 2 && name[1] == ':') || name.compare(0, 2, "\\\\") == 0;
  if (absolute) return name;
  if (base.empty()) return {};
  if (name[0] == '\\') return base.substr(0, 2) + name;  // from the root of the selected drive
  return AddBackslash(base) + name;
}

HWND Win32Interaction::VisibleOwner() const {
  // An owner that is hidden or off the screen would hide the box with it.
  return owner_ && IsWindow(owner_) && IsWindowVisible(owner_) ? owner_ : nullptr;
}

MessageAnswer Win32Interaction::ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                                            MessageButtons buttons) {
  int result = MessageBoxA(VisibleOwner(), text.c_str(), caption.c_str(), MessageBoxFlags(icon, buttons));
  return AnswerOf(result, buttons);
}

bool Win32Interaction::TopLevelWindowExists(const std::string& title) {
  return FindWindowA(nullptr, title.c_str()) != nullptr;
}

bool Win32Interaction::WindowOfClassExists(const std::string& className) {
  return FindWindowA(className.c_str(), nullptr) != nullptr;
}

void Win32Interaction::Beep() { MessageBeep(MB_OK); }

std::optional<std::string> Win32Interaction::ChooseFolder(const std::string& start) {
  ScopedOleInit ole;
  std::string folder = NormalFolderPath(start);
  ChooserState state;
  state.start = folder;
  state.selected = folder;
  state.makesFolders = newFolders_;
  char display[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = VisibleOwner();
  info.pszDisplayName = display;
  info.lpszTitle = "Select a folder";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS | BIF_VALIDATE;
  if (!newFolders_) info.ulFlags |= BIF_NONEWFOLDERBUTTON;
  info.lpfn = ChooserCallback;
  info.lParam = reinterpret_cast<LPARAM>(&state);
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  std::string path = PathOfIdList(chosen);
  if (chosen) CoTaskMemFree(chosen);
  if (!state.chosen.empty()) return state.chosen;
  if (path.empty()) return std::nullopt;
  return path;
}

std::string FullProgramPath(const std::string& program) {
  if (program.find_first_of("\\/:") != std::string::npos) return program;
  char folder[MAX_PATH];
  UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return program;
  return std::string(folder, length) + "\\" + program;
}

void Win32Interaction::StartProgram(const std::string& program, const std::string& argument) {
  ShellExecuteA(VisibleOwner(), "open", FullProgramPath(program).c_str(), argument.c_str(), nullptr,
                SW_SHOWNORMAL);
}

int Win32Interaction::Dpi() {
  if (dpi_ == 0) dpi_ = SetupWindow::ScreenDpi();
  return dpi_;
}

bool Win32Interaction::ShowLicense(const std::string& content) {
  return ShowLicenseWindow(instance_, VisibleOwner(), content, Dpi());
}

void Win32Interaction::RequestEnd() {
  endRequested_ = true;
  PostQuitMessage(0);
}

void Win32Interaction::ExitNow() {
  if (beforeExit_) beforeExit_();
  ExitProcess(0);
}

#include "Win32Interaction.h"

#include <shellapi.h>
#include <shlobj.h>

#include "LicenseUnit.h"
#include "PathList.h"

namespace {

struct ChooserState {
  std::string start;
  std::string selected;  // the folder selected in the tree, kept current
  std::string created;   // a typed folder that did not exist and was created
  Win32Interaction* interaction;
};

std::string PathOfIdList(LPCITEMIDLIST list) {
  char path[MAX_PATH] = {};
  if (!list || !SHGetPathFromIDListA(list, path)) return {};
  return path;
}

bool FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int CALLBACK ChooserCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  auto* state = reinterpret_cast<ChooserState*>(data);
  switch (message) {
    case BFFM_INITIALIZED:
      if (!state->start.empty())
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(state->start.c_str()));
      break;
    case BFFM_SELCHANGED:
      state->selected = PathOfIdList(reinterpret_cast<LPCITEMIDLIST>(lParam));
      break;
    case BFFM_VALIDATEFAILEDA: {
      // The user typed a folder that does not exist: offer to create it with its parents.
      std::string folder = TypedFolder(reinterpret_cast<const char*>(lParam), state->selected);
      if (folder.empty()) return 1;
      int answer = MessageBoxA(dialog, ("The folder \"" + folder + "\" does not exist.\r\nCreate it?").c_str(),
                               "Confirm", MB_YESNO | MB_ICONQUESTION);
      if (answer != IDYES) return 1;  // keep the chooser open
      int made = SHCreateDirectoryExA(dialog, folder.c_str(), nullptr);
      if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && !FolderExists(folder)) {
        MessageBoxA(dialog, ("The folder \"" + folder + "\" cannot be created.").c_str(), "Error",
                    MB_OK | MB_ICONERROR);
        return 1;
      }
      state->created = folder;
      return 0;  // close the chooser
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

void Win32Interaction::Beep() { MessageBeep(MB_OK); }

std::optional<std::string> Win32Interaction::ChooseFolder(const std::string& start) {
  ChooserState state{start, start, {}, this};
  char display[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = VisibleOwner();
  info.pszDisplayName = display;
  info.lpszTitle = "Select a folder";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_RETURNONLYFSDIRS | BIF_VALIDATE;
  info.lpfn = ChooserCallback;
  info.lParam = reinterpret_cast<LPARAM>(&state);
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  std::string path = PathOfIdList(chosen);
  if (chosen) CoTaskMemFree(chosen);
  if (!state.created.empty()) return state.created;
  if (path.empty()) return std::nullopt;
  return path;
}

void Win32Interaction::StartProgram(const std::string& program, const std::string& argument) {
  ShellExecuteA(VisibleOwner(), "open", program.c_str(), argument.c_str(), nullptr, SW_SHOWNORMAL);
}

bool Win32Interaction::ShowLicense(const std::string& content) {
  return ShowLicenseWindow(instance_, VisibleOwner(), content, dpi_);
}

void Win32Interaction::RequestEnd() {
  endRequested_ = true;
  PostQuitMessage(0);
}

void Win32Interaction::ExitNow() { ExitProcess(0); }

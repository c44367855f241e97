#pragma once
// The seven categories of the product, in the order in which every step treats them.

#include <array>

enum class Category { Package, Unit, Header, Source, Demo, Help, Doc };

struct CategoryInfo {
  Category category;
  const char* checkName;     // PackageCheck
  const char* editName;      // PackageEdit
  const char* browseName;    // PackageBrowse
  int browseTag;             // 1 to 7
  const char* fullCaption;   // the check box caption of the full edition ("&&" shows as one "&")
  const char* classicCaption;
  const char* sourceFolder;  // below the setup's folder
  const char* savedFlag;     // SetupPackage
  const char* savedPath;     // SetupPackagePath
};

inline constexpr std::array<CategoryInfo, 7> kCategories = {{
    {Category::Package, "PackageCheck", "PackageEdit", "PackageBrowse", 1, "Packages", "Packages", "Package",
     "SetupPackage", "SetupPackagePath"},
    {Category::Unit, "UnitCheck", "UnitEdit", "UnitBrowse", 2, "Unit && Libraries (dcu, obj, dfm)",
     "Unit && Libraries (dcu, obj, dfm)", "Units", "SetupUnit", "SetupUnitPath"},
    {Category::Header, "HeaderCheck", "HeaderEdit", "HeaderBrowse", 3, "Include files (h, hpp)",
     "Include files (hpp)", "Include", "SetupHeader", "SetupHeaderPath"},
    {Category::Source, "SourceCheck", "SourceEdit", "SourceBrowse", 4, "Source files (pas, dfm)",
     "Source files (pas, dfm)", "Source", "SetupSource", "SetupSourcePath"},
    {Category::Demo, "DemoCheck", "DemoEdit", "DemoBrowse", 5, "Demo projects", "Demo projects", "Demos",
     "SetupDemo", "SetupDemoPath"},
    {Category::Help, "HelpCheck", "HelpEdit", "HelpBrowse", 6, "Online Help files", "Online Help files", "Help",
     "SetupHelp", "SetupHelpPath"},
    {Category::Doc, "DocCheck", "DocEdit", "DocBrowse", 7, "Documentation", "Documentation", "Doc", "SetupDoc",
     "SetupDocPath"},
}};

inline const CategoryInfo& InfoOf(Category category) { return kCategories[static_cast<size_t>(category)]; }

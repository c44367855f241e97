/*
 * Gives each category row the check caption of the chosen edition.
 */
#include "MemorySetupView.h"

MemorySetupView::MemorySetupView(SetupEdition edition) {
  for (const CategoryInfo& info : kCategories)
    row(info.category).checkCaption = edition == SetupEdition::Full ? info.fullCaption : info.classicCaption;
}

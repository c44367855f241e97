#include "MemorySetupView.h"

MemorySetupView::MemorySetupView() {
  for (const CategoryInfo& info : kCategories) row(info.category).checkCaption = info.fullCaption;
}

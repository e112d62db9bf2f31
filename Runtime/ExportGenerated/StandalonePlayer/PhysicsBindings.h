#pragma once
// The physics binding group's tables kept in files of their own, registered after the group's main table.

void RegisterClothBindings();

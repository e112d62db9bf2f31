#pragma once
// The pages of a tabbed dialog on a GTK notebook: each page is built by its template function, the
// notebook's tab changes are followed, and the pages are found again by index.

typedef struct _GtkNotebook GtkNotebook;
typedef struct _GtkWidget GtkWidget;

// Builds one page; data is what CreateTabPages was given.
typedef GtkWidget* (*TabPageTemplate)(void* data);

struct TabPages
{
    GtkNotebook* tabControl = nullptr;
    GtkWidget* shownPage = nullptr;
    int shownIndex = -1;
    GtkWidget** pages = nullptr;       // one per title
    const char* const* titles = nullptr; // ends with a null entry
    const TabPageTemplate* templates = nullptr;
    int pageCount = 0;
    void* pageData = nullptr;
};

// Adds one page per title (titles end with a null entry) to tabControl, built by the template of the
// same index, and shows page firstIndex. The record becomes the current tab pages and stays attached
// to the notebook until DestroyTabPages. A page smaller than the notebook's page area sits centred in
// it.
void CreateTabPages(TabPages& pages, GtkNotebook* tabControl, const char* const* titles,
                    const TabPageTemplate* templates, int firstIndex, void* pageData);
// A tab change of tabControl to selectedIndex: the record of that notebook remembers the page now
// shown. False (nothing changes) for a notebook without tab pages or an index it has no page for.
bool OnTabNotify(GtkNotebook* tabControl, int selectedIndex);
// Removes and destroys every page; the record is no longer current.
void DestroyTabPages(TabPages& pages);
// The current tab pages' page at index; null when there is none.
GtkWidget* GetTabPage(int index);

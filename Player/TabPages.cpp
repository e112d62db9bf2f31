/*
 * Fills a GTK notebook with pages made by template functions and keeps a caller-owned record in
 * step with the selected tab. The record's address is stored on the notebook, for tab changes, and
 * in a file-wide pointer, for lookup by index. It must therefore stay in place until
 * DestroyTabPages, which needs the notebook still alive.
 */
#include "Player/TabPages.h"

#include <gtk/gtk.h>

namespace
{
const char* const kTabPagesKey = "zelta-tab-pages";
// Only one record is current: a later CreateTabPages takes over, and destroying an older record
// leaves the newer one current.
TabPages* s_CurrentTabPages = nullptr;

void FollowTabChange(GtkNotebook* tabControl, GtkWidget*, guint selectedIndex, gpointer)
{
    OnTabNotify(tabControl, int(selectedIndex));
}

// A page keeps its own size in a direction it does not expand in, centred in the page area.
void PlaceTabPage(GtkWidget* page)
{
    if (!gtk_widget_compute_expand(page, GTK_ORIENTATION_HORIZONTAL))
        gtk_widget_set_halign(page, GTK_ALIGN_CENTER);
    if (!gtk_widget_compute_expand(page, GTK_ORIENTATION_VERTICAL))
        gtk_widget_set_valign(page, GTK_ALIGN_CENTER);
}
} // namespace

void CreateTabPages(TabPages& pages, GtkNotebook* tabControl, const char* const* titles,
                    const TabPageTemplate* templates, int firstIndex, void* pageData)
{
    pages.tabControl = tabControl;
    pages.titles = titles;
    pages.templates = templates;
    pages.pageData = pageData;
    pages.pageCount = 0;
    // Only titles marks its end, so templates must hold at least as many entries.
    while (titles[pages.pageCount] != nullptr)
        ++pages.pageCount;
    pages.pages = new GtkWidget*[size_t(pages.pageCount)];
    g_object_set_data(G_OBJECT(tabControl), kTabPagesKey, &pages);
    s_CurrentTabPages = &pages;

    for (int index = 0; index < pages.pageCount; ++index)
    {
        GtkWidget* page = templates[index](pageData);
        gtk_widget_show_all(page); // hidden children would not count for the page's expansion
        PlaceTabPage(page);
        gtk_notebook_insert_page(tabControl, page, gtk_label_new(titles[index]), index);
        pages.pages[index] = page;
    }
    // Connected after the loop because a notebook selects its first inserted page by itself; the
    // handler would then read a pages entry not yet filled.
    g_signal_connect(tabControl, "switch-page", G_CALLBACK(FollowTabChange), &pages);
    gtk_notebook_set_current_page(tabControl, firstIndex);
    // Read back instead of trusting firstIndex: GTK ignores an index past the last page and takes
    // a negative one as the last page. An empty notebook gives -1 and no shown page.
    pages.shownIndex = gtk_notebook_get_current_page(tabControl);
    pages.shownPage = pages.shownIndex >= 0 ? pages.pages[pages.shownIndex] : nullptr;
}

bool OnTabNotify(GtkNotebook* tabControl, int selectedIndex)
{
    TabPages* pages = static_cast<TabPages*>(g_object_get_data(G_OBJECT(tabControl), kTabPagesKey));
    if (pages == nullptr || selectedIndex < 0 || selectedIndex >= pages->pageCount)
        return false;
    // The notebook itself unmaps the page it leaves and maps the one selected.
    pages->shownIndex = selectedIndex;
    pages->shownPage = pages->pages[selectedIndex];
    return true;
}

void DestroyTabPages(TabPages& pages)
{
    if (pages.tabControl != nullptr)
    {
        // Done before the pages go, since destroying the shown page makes the notebook select
        // another and emit "switch-page" in the middle of the teardown.
        g_signal_handlers_disconnect_matched(pages.tabControl, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             &pages);
        g_object_set_data(G_OBJECT(pages.tabControl), kTabPagesKey, nullptr);
    }
    for (int index = 0; index < pages.pageCount; ++index)
        gtk_widget_destroy(pages.pages[index]);
    delete[] pages.pages;
    // Resets the fields but not the address, so the comparison below still works. A second call
    // finds no notebook and no pages and does nothing.
    pages = TabPages();
    if (s_CurrentTabPages == &pages)
        s_CurrentTabPages = nullptr;
}

GtkWidget* GetTabPage(int index)
{
    if (s_CurrentTabPages == nullptr || index < 0 || index >= s_CurrentTabPages->pageCount)
        return nullptr;
    return s_CurrentTabPages->pages[index];
}

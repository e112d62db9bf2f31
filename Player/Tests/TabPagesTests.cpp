// The selector's tab pages and dialog centring on a real X server (Xvfb), each in a child process
// of its own: GTK keeps its display connection for the life of the process.
#include "Player/CenterWindowOnParent.h"
#include "Player/ScreenSelectorDialog.h"
#include "Player/TabPages.h"
#include "Platform/Window/Tests/XvfbServer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class TabPagesUnderX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasTestProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is needed";
        ASSERT_TRUE(m_Server.Start());
    }

    // Runs body with GTK on the test's own display in a child process, whose expectations report as
    // this test's and decide its exit code.
    void RunWithGtk(void (*body)())
    {
        fflush(stdout);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            setenv("DISPLAY", m_Server.GetDisplay().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            gtk_disable_setlocale();
            if (!gtk_init_check(nullptr, nullptr))
                _exit(2);
            body();
            fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }

private:
    XvfbServer m_Server;
};

void Pump()
{
    gdk_display_sync(gdk_display_get_default());
    while (gtk_events_pending())
        gtk_main_iteration();
}

gboolean KeepWaking(gpointer)
{
    return G_SOURCE_CONTINUE;
}

// Runs the main loop until widget has its size (layout follows the server's answers), for at most
// about two seconds.
void PumpUntilAllocated(GtkWidget* widget, int width)
{
    const guint wake = g_timeout_add(10, KeepWaking, nullptr);
    for (int turn = 0; turn < 200 && gtk_widget_get_allocated_width(widget) < width; ++turn)
        gtk_main_iteration();
    g_source_remove(wake);
    Pump();
}

// A page with one named control: a small button (the first page keeps its size) or a label.
GtkWidget* ButtonPage(void*)
{
    GtkWidget* button = gtk_button_new_with_label("small");
    gtk_widget_set_name(button, "apply");
    gtk_widget_set_size_request(button, 60, 20);
    return button;
}

GtkWidget* LabelPage(void* data)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_hexpand(box, TRUE);
    gtk_widget_set_vexpand(box, TRUE);
    GtkWidget* label = gtk_label_new(static_cast<const char*>(data));
    gtk_widget_set_name(label, "caption");
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    return box;
}

const char* const kTitles[] = {"First", "Second", "Third", nullptr};
const TabPageTemplate kTemplates[] = {ButtonPage, LabelPage, LabelPage};

void PagesFollowTheTabs()
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkNotebook* notebook = GTK_NOTEBOOK(gtk_notebook_new());
    gtk_widget_set_size_request(GTK_WIDGET(notebook), 400, 300);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(notebook));
    char caption[] = "caption";
    TabPages pages;
    CreateTabPages(pages, notebook, kTitles, kTemplates, 1, caption);
    gtk_widget_show_all(window);
    PumpUntilAllocated(GTK_WIDGET(notebook), 400);

    ASSERT_EQ(3, pages.pageCount);
    ASSERT_EQ(3, gtk_notebook_get_n_pages(notebook));
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_EQ(pages.pages[index], GetTabPage(index));
        EXPECT_STREQ(kTitles[index], gtk_notebook_get_tab_label_text(notebook, pages.pages[index]));
    }
    EXPECT_EQ(nullptr, GetTabPage(3));
    EXPECT_EQ(nullptr, GetTabPage(-1));
    EXPECT_EQ(1, pages.shownIndex);
    EXPECT_EQ(pages.pages[1], pages.shownPage);
    EXPECT_TRUE(gtk_widget_get_mapped(pages.pages[1]));
    GtkAllocation area; // the shown page that expands fills the page area
    gtk_widget_get_allocation(pages.pages[1], &area);

    // A tab change hides the page shown and shows the selected one, no other.
    gtk_notebook_set_current_page(notebook, 0);
    Pump();
    EXPECT_EQ(0, pages.shownIndex);
    EXPECT_EQ(pages.pages[0], pages.shownPage);
    EXPECT_TRUE(gtk_widget_get_mapped(pages.pages[0]));
    EXPECT_FALSE(gtk_widget_get_mapped(pages.pages[1]));
    EXPECT_FALSE(gtk_widget_get_mapped(pages.pages[2]));

    // The small page keeps its size, centred in the page area.
    GtkAllocation small;
    gtk_widget_get_allocation(pages.pages[0], &small);
    GtkRequisition natural;
    gtk_widget_get_preferred_size(pages.pages[0], nullptr, &natural);
    EXPECT_EQ(natural.width, small.width);
    EXPECT_LT(small.width, area.width);
    EXPECT_NEAR(area.x + (area.width - small.width) / 2, small.x, 1);
    EXPECT_NEAR(area.y + (area.height - small.height) / 2, small.y, 1);

    // The selector's controls are found by page and name.
    EXPECT_EQ(pages.pages[0], ScreenSelectorDialog::GetPageItem(0, "apply"));
    GtkWidget* label = ScreenSelectorDialog::GetPageItem(2, "caption");
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("caption", gtk_label_get_text(GTK_LABEL(label)));
    EXPECT_EQ(nullptr, ScreenSelectorDialog::GetPageItem(0, "caption"));
    EXPECT_EQ(nullptr, ScreenSelectorDialog::GetPageItem(3, "caption"));
    EXPECT_EQ(nullptr, ScreenSelectorDialog::GetPageItem(1, nullptr));

    // Changes the record has no page for, and notebooks without a record, change nothing.
    EXPECT_FALSE(OnTabNotify(notebook, 3));
    EXPECT_FALSE(OnTabNotify(notebook, -1));
    EXPECT_EQ(0, pages.shownIndex);
    GtkNotebook* other = GTK_NOTEBOOK(g_object_ref_sink(gtk_notebook_new()));
    EXPECT_FALSE(OnTabNotify(other, 0));
    g_object_unref(other);

    DestroyTabPages(pages);
    EXPECT_EQ(0, gtk_notebook_get_n_pages(notebook));
    EXPECT_EQ(nullptr, GetTabPage(0));
    EXPECT_EQ(nullptr, ScreenSelectorDialog::GetPageItem(0, "apply"));
    EXPECT_FALSE(OnTabNotify(notebook, 0));
    gtk_widget_destroy(window);
}

GtkWidget* SizedWindow(int width, int height)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* content = gtk_label_new(nullptr);
    gtk_widget_set_size_request(content, width, height);
    gtk_container_add(GTK_CONTAINER(window), content);
    return window;
}

void WindowsAreCentred()
{
    // Without a parent: the screen (1024 × 768), measured before it shows.
    GtkWidget* alone = SizedWindow(200, 100);
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(alone)));
    CenterWindowOnParent(GTK_WINDOW(alone));
    gtk_widget_show(alone);
    Pump();
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(alone), &x, &y);
    EXPECT_EQ(412, x);
    EXPECT_EQ(334, y);

    // On its parent, once shown.
    GtkWidget* parent = SizedWindow(600, 400);
    gtk_window_move(GTK_WINDOW(parent), 100, 50);
    gtk_widget_show_all(parent);
    GtkWidget* child = SizedWindow(200, 100);
    gtk_window_set_transient_for(GTK_WINDOW(child), GTK_WINDOW(parent));
    gtk_widget_show_all(child);
    Pump();
    CenterWindowOnParent(GTK_WINDOW(child));
    Pump();
    gdk_window_get_origin(gtk_widget_get_window(child), &x, &y);
    EXPECT_EQ(300, x);
    EXPECT_EQ(200, y);
    gtk_widget_destroy(child);
    gtk_widget_destroy(parent);
    gtk_widget_destroy(alone);
}
} // namespace

TEST_F(TabPagesUnderX, PagesFollowTheTabsAndAreFoundByIndexAndName)
{
    RunWithGtk(PagesFollowTheTabs);
}

TEST_F(TabPagesUnderX, DialogsAreCentredOnTheirParentOrTheScreen)
{
    RunWithGtk(WindowsAreCentred);
}

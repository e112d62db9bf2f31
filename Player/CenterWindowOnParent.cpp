/*
 * Centres a GTK window by measuring it, picking the rectangle to centre in, and moving it so that
 * the spare space is split evenly.
 */
#include "Player/CenterWindowOnParent.h"

#include <gtk/gtk.h>

namespace
{
GdkRectangle GetReferenceRectangle(GtkWindow* window)
{
    // Stays all zero when the display has no monitor.
    GdkRectangle reference = {0, 0, 0, 0};
    if (GtkWindow* parent = gtk_window_get_transient_for(window))
    {
        gtk_window_get_position(parent, &reference.x, &reference.y);
        gtk_window_get_size(parent, &reference.width, &reference.height);
        return reference;
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A display may have no primary monitor; its first one is used then.
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor != nullptr)
        gdk_monitor_get_geometry(monitor, &reference);
    return reference;
}
} // namespace

void CenterWindowOnParent(GtkWindow* window)
{
    int width = 0;
    int height = 0;
    if (gtk_widget_get_realized(GTK_WIDGET(window)))
        gtk_window_get_size(window, &width, &height);
    else
    {
        GtkRequisition natural;
        gtk_widget_get_preferred_size(GTK_WIDGET(window), nullptr, &natural);
        width = natural.width;
        height = natural.height;
    }
    const GdkRectangle reference = GetReferenceRectangle(window);
    // A 400 by 200 window over a 1000 by 600 parent at (100, 50) moves to (400, 250).
    gtk_window_move(window, reference.x + (reference.width - width) / 2,
                    reference.y + (reference.height - height) / 2);
    // Null until the window is realized, so there is nothing to raise before that.
    if (GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window)))
        gdk_window_raise(shown);
}

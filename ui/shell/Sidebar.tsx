import type { SessionUser } from "../shared/accounts";
import { entryAllows, navSections, topEntry } from "./navigation";
import type { NavEntry, SectionFlags, SectionKey, ViewKey } from "./navigation";
import { InstituteProfile } from "../shared/pageSettings";
import { useViewRegistry } from "./viewRegistry";

type SidebarProps = {
  user: SessionUser;
  currentKey: ViewKey;
  sections: SectionFlags;
  onChoose(viewKey: ViewKey): void;
  onToggleSection(toggleKey: SectionKey): void;
};

export function Sidebar({ user, currentKey, sections, onChoose, onToggleSection }: SidebarProps) {
  const { hasView } = useViewRegistry();
  // An entry is offered when its role list names the user's role and this build has its view.
  const offered = (entry: NavEntry, role: string) => entryAllows(entry, role) && hasView(entry.viewKey);
  return (
    <aside className="sidebar">
      <div className="sidebar-brand">
        <i className="fas fa-laptop-code" aria-hidden="true" /> {InstituteProfile.instituteName}
      </div>

      <div className="sidebar-user">
        <div className="sidebar-avatar">{user.staff_name.charAt(0)}</div>
        <div className="sidebar-user-text">
          <div className="sidebar-user-name">{user.staff_name}</div>
          <div className="sidebar-user-role">Role: {user.role}</div>
        </div>
      </div>

      <nav className="sidebar-menu">
        {offered(topEntry, user.role) && (
          <button
            type="button"
            className={currentKey === topEntry.viewKey ? "nav-top-entry active" : "nav-top-entry"}
            data-view-key={topEntry.viewKey}
            onClick={() => onChoose(topEntry.viewKey)}
          >
            <i className={topEntry.icon} aria-hidden="true" />
            <span>{topEntry.label}</span>
          </button>
        )}

        {navSections.map((section) => {
          const open = sections[section.toggleKey];
          return (
            <div key={section.toggleKey} className="nav-section" data-section={section.toggleKey} data-open={open}>
              <button type="button" className="nav-section-header" onClick={() => onToggleSection(section.toggleKey)}>
                <span>{section.title}</span>
                <i className={open ? "fas fa-chevron-down" : "fas fa-chevron-right"} aria-hidden="true" />
              </button>
              {open && (
                <div className="nav-section-entries">
                  {section.entries
                    .filter((entry) => offered(entry, user.role))
                    .map((entry) => (
                      <button
                        key={entry.viewKey}
                        type="button"
                        className={currentKey === entry.viewKey ? "nav-entry active" : "nav-entry"}
                        data-view-key={entry.viewKey}
                        onClick={() => onChoose(entry.viewKey)}
                      >
                        <i className={entry.icon} aria-hidden="true" />
                        <span className="nav-entry-label">{entry.label}</span>
                      </button>
                    ))}
                </div>
              )}
            </div>
          );
        })}
      </nav>
    </aside>
  );
}

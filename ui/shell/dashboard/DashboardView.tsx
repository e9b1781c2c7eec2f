import type { SessionUser } from "../../shared/accounts";
import { formatRupees, formatStudentCode } from "../../shared/format";
import { hookedClasses } from "../../shared/hookedClasses";
import { useFittedFontSize } from "../../shared/kit";
import type { ShowView } from "../shellTypes";
import type { DashboardData } from "./dashboardData";
import styles from "./DashboardView.module.css";

const named = (...names: string[]) => hookedClasses(styles, ...names);

type DashboardViewProps = { currentUser: SessionUser; showView: ShowView; data: DashboardData };

type StatCard = { label: string; value: string; colour: string; valueColour: string };

function statCards({ stats }: DashboardData): StatCard[] {
  return [
    { label: "Total Students", value: String(stats.students), colour: "#38bdf8", valueColour: "#0f172a" },
    { label: "Total Revenue", value: formatRupees(stats.revenue), colour: "#10b981", valueColour: "#10b981" },
    { label: "Total Expenses", value: formatRupees(stats.expenses), colour: "#ef4444", valueColour: "#ef4444" },
    { label: "Net Profit", value: formatRupees(stats.profit), colour: "#8b5cf6", valueColour: "#8b5cf6" },
  ];
}

// A total at 32 px, smaller only when its own text would reach past its card.
function StatFigure({ value, colour }: { value: string; colour: string }) {
  const figure = useFittedFontSize<HTMLDivElement>(32, value);
  return (
    <div ref={figure} className={named("stat-card-value")} style={{ color: colour }}>
      {value}
    </div>
  );
}

const quickActions = [
  { label: " New Admission", icon: "fas fa-user-plus", colour: "#38bdf8", viewKey: "Student Admission", section: "Academics" },
  { label: " Collect Fees", icon: "fas fa-wallet", colour: "#10b981", viewKey: "Fees Management", section: "Finance" },
  { label: " Log Inquiry", icon: "fas fa-clipboard-list", colour: "#f59e0b", viewKey: "Inquiries", section: "Administration" },
  { label: " Lab Seat Map", icon: "fas fa-desktop", colour: "#64748b", viewKey: "Lab Monitor", section: "Administration" },
] as const;

export function DashboardView({ currentUser, showView, data }: DashboardViewProps) {
  return (
    <div className={named("dashboard")}>
      <div>
        <h2 className={named("dashboard-welcome")}>Welcome back, {currentUser.staff_name}</h2>
        <p className={named("dashboard-tagline")}>Overview of coaching operations.</p>
      </div>

      <div className={named("dashboard-grid")}>
        {statCards(data).map((card) => (
          <div key={card.label} className={named("stat-card")} style={{ borderLeft: `4px solid ${card.colour}` }}>
            <div className={named("stat-card-label")}>{card.label}</div>
            <StatFigure value={card.value} colour={card.valueColour} />
          </div>
        ))}
      </div>

      <div className={named("dashboard-panels")}>
        <section className={named("dashboard-panel", "quick-actions")}>
          <h3 className={named("dashboard-panel-title")}>
            <i className={`fas fa-bolt ${styles.bolt}`} aria-hidden="true" /> Quick Actions Hub
          </h3>
          <div className={named("quick-actions-grid")}>
            {quickActions.map((action) => (
              <button key={action.viewKey} type="button" className={named("quick-action")} onClick={() => showView(action.viewKey, action.section)}>
                <i className={action.icon} style={{ color: action.colour }} aria-hidden="true" />
                {action.label}
              </button>
            ))}
          </div>
        </section>

        <section className={named("dashboard-panel", "urgent-tasks")}>
          <h3 className={named("dashboard-panel-title")}>
            <i className={`fas fa-exclamation-circle ${styles.alert}`} aria-hidden="true" /> Urgent Tasks
          </h3>
          {data.urgentTasks.length === 0 ? (
            <p className={named("urgent-tasks-empty")}>🎉 All high-priority operational tasks cleared!</p>
          ) : (
            data.urgentTasks.map((task) => (
              <button key={task.id} type="button" className={named("urgent-task")} onClick={() => showView("Task Desk")}>
                <span className={named("urgent-task-title")}>{task.title}</span>
                <span className={named("urgent-task-assignee")}>Assigned to: {task.assigned_to}</span>
              </button>
            ))
          )}
        </section>
      </div>

      {data.birthdays.length > 0 && (
        <section className={named("birthday-panel")}>
          <h3 className={named("birthday-title")}>
            <i className="fas fa-birthday-cake" aria-hidden="true" /> Today's Birthdays!
          </h3>
          {data.birthdays.map((student) => (
            <div key={student.id} className={named("birthday-row")}>
              <div className={named("birthday-name")}>{student.full_name}</div>
              <div className={named("birthday-code")}>ID: {formatStudentCode(student.id)}</div>
            </div>
          ))}
        </section>
      )}
    </div>
  );
}

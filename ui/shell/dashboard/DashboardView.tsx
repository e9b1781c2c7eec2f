import type { SessionUser } from "../../shared/accounts";
import { formatRupees, formatStudentCode } from "../../shared/format";
import type { ShowView } from "../shellTypes";
import type { DashboardData } from "./dashboardData";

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

const quickActions = [
  { label: " New Admission", icon: "fas fa-user-plus", colour: "#38bdf8", viewKey: "Student Admission", section: "Academics" },
  { label: " Collect Fees", icon: "fas fa-wallet", colour: "#10b981", viewKey: "Fees Management", section: "Finance" },
  { label: " Log Inquiry", icon: "fas fa-clipboard-list", colour: "#f59e0b", viewKey: "Inquiries", section: "Administration" },
  { label: " Lab Seat Map", icon: "fas fa-desktop", colour: "#64748b", viewKey: "Lab Monitor", section: "Administration" },
] as const;

export function DashboardView({ currentUser, showView, data }: DashboardViewProps) {
  return (
    <div className="dashboard">
      <div>
        <h2 className="dashboard-welcome">Welcome back, {currentUser.staff_name}</h2>
        <p className="dashboard-tagline">Overview of coaching operations.</p>
      </div>

      <div className="dashboard-grid">
        {statCards(data).map((card) => (
          <div key={card.label} className="stat-card" style={{ borderLeft: `4px solid ${card.colour}` }}>
            <div className="stat-card-label">{card.label}</div>
            <div className="stat-card-value" style={{ color: card.valueColour }}>
              {card.value}
            </div>
          </div>
        ))}
      </div>

      <div className="dashboard-panels">
        <section className="dashboard-panel quick-actions">
          <h3 className="dashboard-panel-title">
            <i className="fas fa-bolt" style={{ color: "#eab308" }} aria-hidden="true" /> Quick Actions Hub
          </h3>
          <div className="quick-actions-grid">
            {quickActions.map((action) => (
              <button key={action.viewKey} type="button" className="quick-action" onClick={() => showView(action.viewKey, action.section)}>
                <i className={action.icon} style={{ color: action.colour }} aria-hidden="true" />
                {action.label}
              </button>
            ))}
          </div>
        </section>

        <section className="dashboard-panel urgent-tasks">
          <h3 className="dashboard-panel-title">
            <i className="fas fa-exclamation-circle" style={{ color: "#ef4444" }} aria-hidden="true" /> Urgent Tasks
          </h3>
          {data.urgentTasks.length === 0 ? (
            <p className="urgent-tasks-empty">🎉 All high-priority operational tasks cleared!</p>
          ) : (
            data.urgentTasks.map((task) => (
              <button key={task.id} type="button" className="urgent-task" onClick={() => showView("Task Desk")}>
                <span className="urgent-task-title">{task.title}</span>
                <span className="urgent-task-assignee">Assigned to: {task.assigned_to}</span>
              </button>
            ))
          )}
        </section>
      </div>

      {data.birthdays.length > 0 && (
        <section className="birthday-panel">
          <h3 className="birthday-title">
            <i className="fas fa-birthday-cake" aria-hidden="true" /> Today's Birthdays!
          </h3>
          {data.birthdays.map((student) => (
            <div key={student.id} className="birthday-row">
              <div className="birthday-name">{student.full_name}</div>
              <div className="birthday-code">ID: {formatStudentCode(student.id)}</div>
            </div>
          ))}
        </section>
      )}
    </div>
  );
}

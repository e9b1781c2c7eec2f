import styles from "./RestartRequiredScreen.module.css";

// All the page shows once the database has been restored: no session, no view, no sync, so
// nothing reads or writes the new file before the program is started again.
export function RestartRequiredScreen() {
  return (
    <div className={styles.screen} data-restart-required="true">
      <div className={styles.card} role="alert">
        <i className={`fas fa-power-off ${styles.icon}`} />
        <h1 className={styles.title}>Restart required</h1>
        <p className={styles.text}>
          The database has been restored from the backup file. Close the program completely and start it again to work
          with the restored data.
        </p>
      </div>
    </div>
  );
}

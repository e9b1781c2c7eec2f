import pageTablesText from "./pageTables.sql?raw";

// The page's own CREATE statements come from one text, which the host also reads to tell a
// backup of this program from any other file: see pageTables.sql.

const createdName = /^CREATE\s+(?:UNIQUE\s+)?(?:TABLE|INDEX)\s+(?:IF\s+NOT\s+EXISTS\s+)?(\w+)/i;

// Each statement of the text under the name of the table or index it creates.
export function statementsByName(text: string): Map<string, string> {
  const statements = new Map<string, string>();
  const withoutComments = text.replace(/^\s*--.*$/gm, "");
  for (const part of withoutComments.split(";")) {
    const statement = part.trim();
    if (statement === "") continue;
    const name = createdName.exec(statement)?.[1];
    if (name === undefined) throw new Error(`not a CREATE TABLE or CREATE INDEX statement: ${statement}`);
    if (statements.has(name)) throw new Error(`${name} is created twice`);
    statements.set(name, statement);
  }
  return statements;
}

const pageStatements = statementsByName(pageTablesText);

// The statement that creates the table or index `name`, as the views run it.
export function pageTableStatement(name: string): string {
  const statement = pageStatements.get(name);
  if (statement === undefined) throw new Error(`no page table or index is named ${name}`);
  return statement;
}

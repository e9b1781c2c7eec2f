// The pieces every view draws with. A view's own file holds only its statements, fields,
// texts and rules; how a panel, a field, a list or a dialog looks is decided here once.
export { Panel, RegisterLayout, ListToolbar } from "./Panel";
export { StatCard, StatGrid } from "./StatCard";
export type { Tone } from "./StatCard";
export { FormGrid, Field, FieldDisplay, TextField, DateField, NumberField, SelectField, TextAreaField, FormActions, Button } from "./Form";
export type { SelectOption } from "./Form";
export { DataTable } from "./DataTable";
export type { Column } from "./DataTable";
export { Modal } from "./Modal";
export { DocumentFrame } from "./DocumentFrame";
export { a4Landscape, a4Portrait } from "./documentPrintRules";
export type { Paper } from "./documentPrintRules";
export { RowActions, IconButton, Figure, Badge, SearchInput, FilterSelect, StatusSelect } from "./Controls";
export { useVisibleRows } from "./visibleRows";
export type { VisibleRows } from "./visibleRows";
export type { RowRange } from "./rowWindow";
export { fitText, largestFittingSize, linesOf, overflowBelow, useFittedFontSize, useFittedText } from "./fitText";
export type { FitRule, SizeRange } from "./fitText";
export { pinnedPlaces, stackBelowClass, stackClass, stackPlaces } from "./tableColumns";
export type { PinnedPlace, StackPlace, StackWidth } from "./tableColumns";

-- The demo's destination table, made by the program itself from this script.
create table [Orders] (
  [Order] Long not null,
  [Customer] Text(60),
  [Amount] Currency,
  [Ordered] DateTime,
  [Paid] YesNo,
  [Note] Memo,
  constraint pk_Orders primary key ([Order])
);

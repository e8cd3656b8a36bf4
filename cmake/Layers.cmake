# The layers of the program, bottom to top. A folder includes headers of its own folder and of the
# folders before it, never of one after it; each library links only to the libraries before it.
# scripts/check_layers.py reads this list (the one place the order is written) and the tests run it.
set(QX_LAYERS
  core        # the command runtime: executor, registry, parameters, output, files, scripts, utilities
  model       # the knot: bead and component arrays, knot objects, snapshots, transformations
  io          # knot files and their sections
  invariants  # measures, crossings, codes, polynomials
  dynamics    # forces, energies, relaxation
  construct   # constructors and generators
  tangles     # tangle calculator and holders
  velmora     # the tangle-analysis tool
  lattice     # cubic-lattice Monte Carlo
  celtic      # Celtic knots
  dna         # DNA models and worms
  fourd       # four-dimensional views
  mesh        # tube geometry without GL: frames, rings, the mesher, cross-sections, the radius program
  render      # drawing the scene
  ui          # windows, interaction, the control panel, text objects, help
  scenery     # scenery, effects and auxiliary views
  export      # output formats
  interop     # scripting, sound, speech, MIDI, OSC, D-Bus notifications, plug-ins and the twin
  app         # start-up, the reset's order, exit, the register-all routine, the wiring of the hooks
)

// The wiring of the hooks: every hook table a lower layer owns is filled here with the functions of
// the higher layers. Start-up runs it first, before any command; the test programs run it too.
#pragma once

void wire_all_hooks();

// One part per layer whose hooks it fills (each in its own file).
void wire_runtime_hooks();     // the hooks of core/
void wire_model_hooks();       // the hooks of model/
void wire_velmora_zoo_hooks(); // the Velmora zoos (called by wire_velmora_hooks)
void wire_subsystem_hooks();   // the hooks of io/, invariants/, dynamics/, construct/ and the tools
void wire_view_hooks();        // the hooks of render/ and ui/
void wire_stereo_hooks();      // the camera records behind render/'s stereo frustum
void wire_image_hooks();       // the image readers and the frame-buffer read behind render/'s image hooks
void wire_specials_hooks();    // the hooks of the special elements and the overlay
void wire_fourd_hooks();       // the hooks of fourd/
void wire_fourd_scene_hooks(); // the 4-D scene's drawing hooks (called by wire_fourd_hooks)
void wire_celtic_hooks();
void wire_dna_hooks();         // the looping model's timer and view hooks      // the hooks of celtic/
void wire_export_hooks();      // the level-map previews in the scene drawing
void wire_link_hooks();        // the scripting link's callbacks in the hooks of the layers below
void wire_pdfout_hooks();      // pdfout's Lua globals and secure-mode check
void wire_holder_hooks();       // the holder frames under the model's records, the view behind the holder selection
void wire_panel_page_hooks();   // the export settings behind the export page's objects
void wire_lattice_hooks();     // the lattice command's image, colour and scenery services
void wire_velmora_hooks();    // the panel services behind the Velmora tool
void wire_scenery_hooks();     // the scenery list in the frame, the relaxation, the centring and Lua
void wire_graph_hooks();       // graph mode's versions behind the hooks of model/, dynamics/, io/, render/ and core/
